* kernel_icpt: signals to itself. With an intercept routine the signal
* runs it (B = the code, U = the data pointer given to F$Icpt, the
* registers back as they were after its RTI); S$Wake does nothing; an
* unknown id is refused; without a routine the signal ends the process
* with the code as its status.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
code     RMB     1               the signal the routine saw
data     RMB     2               its U
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_icpt/
begin    CLR     code,U
         LEAX    catch,PCR
         OS9     F$Icpt
         OS9     F$ID
         PSHS    A
         LDB     #5
         LDX     #$1234
         LDY     #$5678
         OS9     F$Send
         LBCS    failed
         CMPX    #$1234          registers as before the signal
         BNE     changed
         CMPY    #$5678
         BNE     changed
         CMPB    #5
         BNE     changed
         LDA     code,U
         LEAX    caught,PCR
         LBSR    say
         CMPU    data,U
         BNE     changed
         LEAX    same,PCR
         LBSR    tell
         LDA     ,S
         LDB     #S$Wake
         OS9     F$Send
         LBCS    failed
         LDA     code,U
         LEAX    after,PCR
         LBSR    say
         LDA     #200            no such process
         LDB     #5
         OS9     F$Send
         TFR     B,A
         LEAX    refused,PCR
         LBSR    say
         LDX     #0              no routine any more
         OS9     F$Icpt
         PULS    A
         LDB     #7
         OS9     F$Send
         LEAX    alive,PCR
         LBSR    tell
         CLRB
failed   OS9     F$Exit
changed  LEAX    wrong,PCR
         LBSR    tell
         LDB     #1
         OS9     F$Exit

catch    STB     code,U
         STU     data,U
         LDX     #0
         LDY     #0
         CLRB
         RTI

caught   FCC     /intercepted signal /
         FCB     0
same     FCC     /with its data pointer and registers kept/
         FCB     0
after    FCC     /after S$Wake still /
         FCB     0
refused  FCC     /to process 200: error /
         FCB     0
alive    FCC     /still alive/
         FCB     0
wrong    FCC     /registers changed/
         FCB     0

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
