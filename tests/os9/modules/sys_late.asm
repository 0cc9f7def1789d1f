* sys_late: sleeps, then says so. The first parameter character says how
* long: w until a signal (F$Sleep with X = 0), n the 60 ticks of a second
* (showing X after the call), y one tick's give-up (X = 1), anything else
* 90 ticks. Then "late done".
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_late/
begin    LDA     ,X
         LDX     #0
         CMPA    #'w
         BEQ     .sleep
         LDX     #60
         CMPA    #'n
         BEQ     .sleep
         LDX     #1
         CMPA    #'y
         BEQ     .sleep
         LDX     #90
.sleep   OS9     F$Sleep
         BCS     .fail
         TFR     X,D
         LEAX    xtext,PCR
         LBSR    sayword
         LEAX    done,PCR
         LBSR    tell
         CLRB
         OS9     F$Exit
.fail    OS9     F$PErr
         OS9     F$Exit
xtext    FCC     "x "
         FCB     0
done     FCC     "late done"
         FCB     0
         INCLUDE kernel.inc
         INCLUDE sys.inc
         EMOD
eom      EQU     *
