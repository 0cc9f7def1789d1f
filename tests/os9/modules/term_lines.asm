* term_lines: reads lines from standard input until an error and writes
* each as "[" and the line (I$WritLn, so its CR ends the host line), then
* e and the error code.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
line     RMB     80
         RMB     200           stack
size     EQU     .
name     FCS     /term_lines/

start    LEAX    line,U
         LDY     #80
         CLRA
         OS9     I$ReadLn
         BCS     ended
         LEAX    bracket,PCR
         LBSR    puts
         LEAX    line,U
         LDA     #StdOut
         OS9     I$WritLn
         BRA     start
ended    LBSR    puterr
         CLRB
         OS9     F$Exit

bracket  FCC     /[/
         FCB     0

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
