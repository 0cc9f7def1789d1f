* kernel_napper: sleeps until woken, then ends with status 7.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
         RMB     100             stack
size     EQU     .
name     FCS     /kernel_napper/
begin    LDX     #0
         OS9     F$Sleep
         LDB     #7
         OS9     F$Exit
         EMOD
eom      EQU     *
