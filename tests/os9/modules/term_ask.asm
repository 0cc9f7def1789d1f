* term_ask: asks "Name? " without a line end on standard output, reads the
* answer from standard input and greets it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
line     RMB     80
         RMB     200           stack
size     EQU     .
name     FCS     /term_ask/

start    LEAX    prompt,PCR
         LBSR    puts
         LEAX    line,U
         LDY     #80
         CLRA
         OS9     I$ReadLn
         BCS     failed
         LEAX    hello,PCR
         LBSR    puts
         LEAX    line,U
         LDA     #StdOut
         OS9     I$WritLn
         CLRB
failed   OS9     F$Exit

prompt   FCC     /Name? /
         FCB     0
hello    FCC     /Hello, /
         FCB     0

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
