* kernel_signal: F$Send to its children. A child without an intercept
* routine ends with the signal code as its status; S$Kill ends even one
* with a routine; a child's routine gets the signal; S$Wake wakes a
* sleeping child.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
pipe     RMB     1
child    RMB     1
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_signal/
begin    LEAX    sleeper,PCR
         LDB     #9
         BSR     signal
         LEAX    catcher,PCR
         LDB     #S$Kill
         BSR     signal
         LEAX    catcher,PCR
         LDB     #4
         BSR     signal
         LEAX    napper,PCR
         LDB     #S$Wake
         BSR     signal
         CLRB
failed   OS9     F$Exit

* signal: starts the module at X, sends it the signal B (once a catcher is
* ready), waits for it and says its status.
signal   PSHS    B
         LDA     10,X            the c of a catcher's name
         PSHS    A
         CMPA    #'c             a catcher says when it is ready, on path 3
         BNE     .start
         PSHS    X
         LEAX    pipename,PCR
         LDA     #UPDAT.
         OS9     I$Open
         BCS     failed
         STA     pipe,U
         PULS    X
.start   LBSR    start
         BCS     failed
         STA     child,U
         PULS    A
         CMPA    #'c
         BNE     .send
         LDA     pipe,U
         LEAX    line,U
         LDY     #48
         OS9     I$ReadLn
         BCS     failed
         LDA     pipe,U
         OS9     I$Close
.send    LDA     child,U
         PULS    B
         OS9     F$Send
         BCS     failed
         OS9     F$Wait
         BCS     failed
         CMPA    child,U
         BNE     .other
         TFR     B,A
         LEAX    status,PCR
         LBRA    say
.other   LEAX    notkid,PCR
         LBRA    say

pipename FCC     "/pipe"
         FCB     C$CR
sleeper  FCC     /kernel_sleeper/
         FCB     C$CR
catcher  FCC     /kernel_catcher/
         FCB     C$CR
napper   FCC     /kernel_napper/
         FCB     C$CR
status   FCC     /child ended with status /
         FCB     0
notkid   FCC     /F$Wait gave another id /
         FCB     0

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
