* kernel_load: F$Load of the file named by the parameters; the error line
* for a failure, then F$Exit with the error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_load/
begin    LDA     #0
         OS9     F$Load
         BCC     loaded
         OS9     F$PErr
         OS9     F$Exit
loaded   CLRB
         OS9     F$Exit
         EMOD
eom      EQU     *
