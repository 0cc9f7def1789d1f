* output_closeall: closes paths 0, 1 and 2 and ends with status 5.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     100             stack
size     EQU     .
name     FCS     /output_closeall/
start    LDA     #StdIn
         OS9     I$Close
         LDA     #StdOut
         OS9     I$Close
         LDA     #StdErr
         OS9     I$Close
         LDB     #5
         OS9     F$Exit
         EMOD
eom      EQU     *
