* Writes "kid" as a line and ends with status 0.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     200             stack
size     EQU     .
name     FCS     /dbgkid/
         FCB     1
text     FCC     /kid/
         FCB     C$CR
start    LEAX    text,PCR
         LDY     #4
         LDA     #StdOut
         OS9     I$WritLn
         CLRB
         OS9     F$Exit
         EMOD
eom      EQU     *
