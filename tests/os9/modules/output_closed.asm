* output_closed: makes the file "made", writes a line to standard output
* and one to standard error, prints the error line for 216 (F$PErr), and
* reports in the file what the two writes gave; ends with status 0.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
file     RMB     1
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /output_closed/
start    LEAX    made,PCR
         LDA     #WRITE.
         LDB     #$1B            r w pr pw
         OS9     I$Create
         BCS     failed
         STA     file,U
         LEAX    toout,PCR
         LDY     #10
         LDA     #StdOut
         OS9     I$WritLn
         LBSR    code
         LEAX    outname,PCR
         LDA     file,U
         LBSR    note
         LEAX    toerr,PCR
         LDY     #10
         LDA     #StdErr
         OS9     I$WritLn
         LBSR    code
         LEAX    errname,PCR
         LDA     file,U
         LBSR    note
         LDB     #E$PNNF
         OS9     F$PErr
         LDA     file,U
         OS9     I$Close
         BCS     failed
         CLRB
failed   OS9     F$Exit
made     FCC     /made/
         FCB     C$CR
toout    FCC     /to stdout/
         FCB     C$CR
toerr    FCC     /to stderr/
         FCB     C$CR
outname  FCC     /stdout/
         FCB     0
errname  FCC     /stderr/
         FCB     0
         INCLUDE output.inc
         EMOD
eom      EQU     *
