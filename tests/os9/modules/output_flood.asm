* output_flood: says "ready" on standard error, then writes blocks of 256
* bytes to standard output until a write fails.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
buffer   RMB     256
         RMB     100             stack
size     EQU     .
name     FCS     /output_flood/
start    LEAX    ready,PCR
         LDY     #6
         LDA     #StdErr
         OS9     I$WritLn
write    LEAX    buffer,U
         LDY     #256
         LDA     #StdOut
         OS9     I$Write
         BCC     write
         OS9     F$Exit
ready    FCC     /ready/
         FCB     C$CR
         EMOD
eom      EQU     *
