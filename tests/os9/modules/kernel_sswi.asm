* kernel_sswi: F$SSWI routines for SWI and SWI3. Each gets the entire
* register set stacked as the hardware stacks it (E set in the stacked
* CC) and returns with RTI; SWI also masks interrupts. A = 2 is accepted,
* other numbers refused.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
seen     RMB     1               the stacked CC's E bit and the CC's masks
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_sswi/
begin    LDA     #1
         LEAX    breakpt,PCR
         OS9     F$SSWI
         BCS     failed
         LDA     #3
         LEAX    breakpt,PCR
         OS9     F$SSWI
         BCS     failed
         LDA     #2
         LDX     #0
         OS9     F$SSWI
         BCS     failed
         ANDCC   #$AF            interrupts unmasked
         LDX     #$1234
         SWI
         CMPX    #$1234
         BNE     lost
         LDA     seen,U
         LEAX    swi,PCR
         LBSR    say
         LDX     #$1234
         SWI3
         CMPX    #$1234
         BNE     lost
         LDA     seen,U
         LEAX    swi3,PCR
         LBSR    say
         LDA     #4
         OS9     F$SSWI
         TFR     B,A
         LEAX    four,PCR
         LBSR    say
         CLRB
failed   OS9     F$Exit
lost     LDB     #1
         OS9     F$Exit

* The routine: the stacked X must be the program's, then X changes here
* and RTI brings the program's back.
breakpt  LDD     4,S
         CMPD    #$1234
         BNE     lost
         TFR     CC,A
         ANDA    #$50            the I and F masks now
         LDB     ,S              the stacked CC
         ANDB    #$80
         PSHS    B
         ORA     ,S+
         STA     seen,U
         LDX     #0
         RTI

swi      FCC     /SWI: E and masks /
         FCB     0
swi3     FCC     /SWI3: E and masks /
         FCB     0
four     FCC     /F$SSWI 4: error /
         FCB     0

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
