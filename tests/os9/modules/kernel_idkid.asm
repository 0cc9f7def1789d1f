* kernel_idkid: ends with its own process id as its status.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
         RMB     100             stack
size     EQU     .
name     FCS     /kernel_idkid/
begin    OS9     F$ID
         TFR     A,B
         OS9     F$Exit
         EMOD
eom      EQU     *
