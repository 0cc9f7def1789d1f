* output_full: makes the file named after its mode letter and a space and
* writes to it, reporting on standard output what each call gave:
*   w  up to 64 blocks of 256 bytes, until a write fails; then I$Close
*   c  one block of 512 bytes, then I$Close
*   e  one block of 512 bytes, then F$Exit with the bytes still buffered
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
mode     RMB     1
file     RMB     1
count    RMB     1
line     RMB     48
buffer   RMB     512
         RMB     200             stack
size     EQU     .
name     FCS     /output_full/
start    LDA     ,X
         STA     mode,U
         LEAX    2,X
         LDA     #WRITE.
         LDB     #$1B            r w pr pw
         OS9     I$Create
         STA     file,U
         LBSR    code
         LEAX    created,PCR
         LDA     #StdOut
         LBSR    note
         TSTB
         BNE     failed
         LDA     mode,U
         CMPA    #'w
         BEQ     blocks
         LEAX    buffer,U
         LDY     #512
         LDA     file,U
         OS9     I$Write
         LBSR    code
         LEAX    wrote,PCR
         LDA     #StdOut
         LBSR    note
         LDA     mode,U
         CMPA    #'e
         BEQ     leave
         BRA     close
blocks   LDA     #64
         STA     count,U
.next    LEAX    buffer,U
         LDY     #256
         LDA     file,U
         OS9     I$Write
         LBSR    code
         TSTB
         BNE     .report
         DEC     count,U
         BNE     .next
.report  LEAX    wrote,PCR
         LDA     #StdOut
         LBSR    note
close    LDA     file,U
         OS9     I$Close
         LBSR    code
         LEAX    closed,PCR
         LDA     #StdOut
         LBSR    note
leave    CLRB
failed   OS9     F$Exit
created  FCC     /create/
         FCB     0
wrote    FCC     /write/
         FCB     0
closed   FCC     /close/
         FCB     0
         INCLUDE output.inc
         EMOD
eom      EQU     *
