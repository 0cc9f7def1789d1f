* sys_ready: asks SS.Ready on standard input until bytes wait (or an
* error other than 246, not ready), sleeping a tick between; shows the
* count, or the error, then reads one byte and shows it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
key      RMB     1
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_ready/
begin    LEAX    waiting,PCR
         LBSR    tell
.ask     CLRA
         LDB     #SS.Ready
         OS9     I$GetStt
         BCC     .ready
         CMPB    #E$NotRdy
         BNE     .error
         LDX     #2
         OS9     F$Sleep
         BRA     .ask
.error   TFR     B,A
         LEAX    errtext,PCR
         LBSR    say
         CLRB
         OS9     F$Exit
.ready   TFR     B,A
         LEAX    readytext,PCR
         LBSR    say
         LEAX    key,U
         LDY     #1
         CLRA
         OS9     I$Read
         BCS     .error
         LDA     key,U
         LEAX    gottext,PCR
         LBSR    say
         CLRB
         OS9     F$Exit
waiting  FCC     "waiting"
         FCB     0
errtext  FCC     "error "
         FCB     0
readytext FCC    "ready "
         FCB     0
gottext  FCC     "got "
         FCB     0
         INCLUDE kernel.inc
         EMOD
eom      EQU     *
