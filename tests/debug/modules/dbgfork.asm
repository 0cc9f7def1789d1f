* Doubles 3 in a subroutine and writes the digit as a line, then forks
* dbgkid, waits for it and ends with status 0.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
digit    RMB     1
eol      RMB     1
         RMB     200             stack
size     EQU     .
name     FCS     /dbgfork/
         FCB     1
kid      FCC     /dbgkid/
         FCB     C$CR
nothing  FCB     C$CR

start    LDA     #3
         BSR     twice
         ADDA    #'0
         STA     digit,U
         LDA     #C$CR
         STA     eol,U
         LEAX    digit,U
         LDY     #2
         LDA     #StdOut
         OS9     I$WritLn
         BCS     quit
         PSHS    U
         LEAX    kid,PCR
         LEAU    nothing,PCR
         LDY     #1
         LDA     #Prgrm+Objct
         CLRB
         OS9     F$Fork
         PULS    U
         BCS     quit
         OS9     F$Wait
         BCS     quit
         CLRB
quit     OS9     F$Exit

twice    ASLA
         RTS
         EMOD
eom      EQU     *
