* kernel_catcher: sets an intercept routine that ends the process with
* the signal code plus $10, says so with a line on path 3 (a pipe its
* parent opened), then sleeps.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
         RMB     100             stack
size     EQU     .
name     FCS     /kernel_catcher/
begin    LEAX    catch,PCR
         OS9     F$Icpt
         LEAX    ready,PCR
         LDY     #6
         LDA     #3
         OS9     I$WritLn
.sleep   LDX     #0
         OS9     F$Sleep
         BRA     .sleep
catch    ADDB    #$10
         OS9     F$Exit
ready    FCC     /ready/
         FCB     C$CR
         EMOD
eom      EQU     *
