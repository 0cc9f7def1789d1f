* output_pipe: writes to an OS-9 pipe that nothing will empty, and reports
* on standard output what the writes gave. Its mode letter:
*   a  alone with the pipe: a line written and read back, then blocks of
*      256 bytes until one fails (the pipe is full)
*   f  a forked output_reader takes the pipe as its standard input, reads
*      one line and ends; then blocks until one fails (no reader left)
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
pipe     RMB     1
saved    RMB     1
count    RMB     2
line     RMB     48
buffer   RMB     256
         RMB     200             stack
size     EQU     .
name     FCS     /output_pipe/
begin    LDA     ,X
         PSHS    A
         LEAX    pipename,PCR
         LDA     #UPDAT.
         OS9     I$Open
         LBCS    failed
         STA     pipe,U
         PULS    A
         CMPA    #'f
         BEQ     forked
         LEAX    text,PCR
         LDY     #5
         LDA     pipe,U
         OS9     I$WritLn
         LBCS    failed
         LEAX    buffer,U
         LDY     #80
         LDA     pipe,U
         OS9     I$ReadLn
         LBSR    code
         CMPY    #5
         BEQ     .same
         LDB     #$99            not the line written
.same    LEAX    back,PCR
         LDA     #StdOut
         LBSR    note
         BRA     blocks
forked   LDA     #StdIn          the child's standard input is the pipe
         OS9     I$Dup
         LBCS    failed
         STA     saved,U
         LDA     #StdIn
         OS9     I$Close
         LDA     pipe,U
         OS9     I$Dup
         LEAX    reader,PCR
         LBSR    start
         LBCS    failed
         LDA     #StdIn
         OS9     I$Close
         LDA     saved,U
         OS9     I$Dup
         LDA     saved,U
         OS9     I$Close
         LEAX    text,PCR
         LDY     #5
         LDA     pipe,U
         OS9     I$WritLn
         LBCS    failed
blocks   LDD     #2048           512 KiB at most
         STD     count,U
.next    LEAX    buffer,U
         LDY     #256
         LDA     pipe,U
         OS9     I$Write
         LBSR    code
         TSTB
         BNE     .report
         LDD     count,U
         SUBD    #1
         STD     count,U
         BNE     .next
.report  LEAX    wrote,PCR
         LDA     #StdOut
         LBSR    note
         OS9     F$Wait          none when alone
         CLRB
failed   OS9     F$Exit
pipename FCC     "/pipe"
         FCB     C$CR
text     FCC     /line/
         FCB     C$CR
reader   FCC     /output_reader/
         FCB     C$CR
back     FCC     /read back/
         FCB     0
wrote    FCC     /full/
         FCB     0
         INCLUDE output.inc
         INCLUDE kernel.inc
         EMOD
eom      EQU     *
