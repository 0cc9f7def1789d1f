* term_key: single-key reads. Parameters: the path to read (a digit) and
* the bytes per read (a digit), e.g. "0 1". Each round prompts "key? "
* without a line end, reads with I$Read and shows "got" and the bytes in
* hex, or e and the error code. A q as the first byte read ends it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
count    RMB     1
keys     RMB     16
         RMB     200           stack
size     EQU     .
name     FCS     /term_key/

start    LDA     ,X
         SUBA    #'0
         STA     path,U
         LDA     2,X
         SUBA    #'0
         STA     count,U
round    LEAX    prompt,PCR
         LBSR    puts
         LEAX    keys,U
         CLR     ,X
         LDA     path,U
         LDB     count,U
         CLRA
         TFR     D,Y
         LDA     path,U
         OS9     I$Read
         BCS     failed
         LEAX    gottext,PCR
         LBSR    puts
         TFR     Y,D
         LEAX    keys,U
         LBSR    hexbytes
         LBSR    newline
         LDA     keys,U
         CMPA    #'q
         BNE     round
         CLRB
         OS9     F$Exit
failed   LBSR    puterr
         LBSR    newline
         BRA     round

prompt   FCC     /key? /
         FCB     0
gottext  FCC     /got /
         FCB     0

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
