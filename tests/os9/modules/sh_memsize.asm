* sh_memsize: shows the data area it was given (F$Mem with D = 0) as
* "size hhhh", then its parameter string as one line. Its own module asks
* for three pages, so a larger size is what its parent asked for.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     720-48          stack: three pages in all
size     EQU     .
name     FCS     /sh_memsize/
begin    PSHS    X               the parameters
         LDD     #0
         OS9     F$Mem
         BCS     .fail
         LEAX    sizetext,PCR
         LBSR    sayword
         PULS    X
         LDY     #256
         LDA     #StdOut
         OS9     I$WritLn
         BCS     .fail
         CLRB
.fail    OS9     F$Exit

sizetext FCC     "size "
         FCB     0
         INCLUDE kernel.inc
         INCLUDE sys.inc
         EMOD
eom      EQU     *
