* kernel_sleeper: says "sleeping" on standard error, then sleeps until a
* signal ends it; S$Wake only wakes it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
         RMB     100             stack
size     EQU     .
name     FCS     /kernel_sleeper/
begin    LEAX    text,PCR
         LDY     #9
         LDA     #StdErr
         OS9     I$WritLn
.sleep   LDX     #0
         OS9     F$Sleep
         BRA     .sleep
text     FCC     /sleeping/
         FCB     C$CR
         EMOD
eom      EQU     *
