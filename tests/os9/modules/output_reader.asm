* output_reader: copies one line of standard input to standard output.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
buffer   RMB     80
         RMB     100             stack
size     EQU     .
name     FCS     /output_reader/
start    LEAX    buffer,U
         LDY     #80
         LDA     #StdIn
         OS9     I$ReadLn
         BCS     failed
         LDA     #StdOut
         OS9     I$WritLn
         BCS     failed
         CLRB
failed   OS9     F$Exit
         EMOD
eom      EQU     *
