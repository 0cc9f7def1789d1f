* dirs_touch: dates a file as touch does, by opening it for writing and
* closing it without a write; a file that does not exist is made.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
argument RMB     2
line     RMB     10
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_touch/
start    STX     argument,U
         LDA     #WRITE.
         OS9     I$Open
         BCC     .close
         CMPB    #E$PNNF
         LBNE    failed
         LDX     argument,U
         LDA     #WRITE.
         LDB     #$1B            r w pr pw
         OS9     I$Create
         LBCS    failed
.close   OS9     I$Close
         LBCS    failed
         CLRB
         OS9     F$Exit

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
