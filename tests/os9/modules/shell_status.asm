* shell_status: writes "out" and its parameters on standard output and
* "err" and its parameters on standard error, then exits with the status
* given by its first parameter if that is a decimal number (else 0).
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
status   RMB     1
text     RMB     2
buffer   RMB     260
         RMB     128
size     EQU     .
name     FCS     /shell_status/
start    STX     text,U
         CLR     status,U
digit    LDA     ,X+
         SUBA    #'0
         BLO     counted
         CMPA    #9
         BHI     counted
         PSHS    A
         LDA     status,U
         LDB     #10
         MUL
         ADDB    ,S+
         STB     status,U
         BRA     digit
counted  LDA     #StdOut
         LDB     #'o
         LDY     #'u*256+'t
         BSR     say
         LDA     #StdErr
         LDB     #'e
         LDY     #'r*256+'r
         BSR     say
         LDB     status,U
         OS9     F$Exit
* A line on path A: the letters B, Y (high, low), a blank, the parameters.
say      LEAX    buffer,U
         STB     ,X+
         STY     ,X++
         LDB     #$20
         STB     ,X+
         LDY     text,U
copy     LDB     ,Y+
         STB     ,X+
         CMPB    #$0D
         BNE     copy
         LEAX    buffer,U
         LDY     #260
         OS9     I$WritLn
         RTS
         EMOD
eom      EQU     *
