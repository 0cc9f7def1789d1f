* kernel_shell: as a shell waits for its command. With an intercept
* routine of its own it starts kernel_sleeper and waits, twice; the
* keyboard's signal ends the command, whose status F$Wait gives, and
* reaches the intercept routine as well.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
code     RMB     1
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_shell/
begin    LEAX    catch,PCR
         OS9     F$Icpt
         BSR     round
         BSR     round
         LEAX    bye,PCR
         LBSR    tell
         CLRB
failed   OS9     F$Exit

round    CLR     code,U
         LEAX    command,PCR
         LBSR    start
         BCS     failed
         LEAX    ready,PCR
         LBSR    tell
         OS9     F$Wait
         BCS     failed
         TFR     B,A
         LEAX    ended,PCR
         LBSR    say
         LDA     code,U
         LEAX    caught,PCR
         LBRA    say

catch    STB     code,U
         RTI

command  FCC     /kernel_sleeper/
         FCB     C$CR
ready    FCC     /ready/
         FCB     0
ended    FCC     /command ended with status /
         FCB     0
caught   FCC     /shell intercepted signal /
         FCB     0
bye      FCC     /shell goes on/
         FCB     0

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
