* kernel_unknown: service codes the runner does not provide fail with
* E$UnkSvc, and the program goes on; it ends with the last error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_unknown/
begin    OS9     F$SSpd
         BCC     wrong
         OS9     F$GPrDsc
         BCC     wrong
         OS9     F$SSpd
         BCC     wrong
         TFR     B,A
         LEAX    error,PCR
         LBSR    say
         OS9     F$Exit
wrong    CLRB
         OS9     F$Exit
error    FCC     /went on after error /
         FCB     0

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
