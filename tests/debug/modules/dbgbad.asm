* Executes an invalid instruction (TFR A,X: an 8-bit register into a
* 16-bit one) right after its start.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     200             stack
size     EQU     .
name     FCS     /dbgbad/
         FCB     1
start    LDA     #1
         FCB     $1F,$81
         EMOD
eom      EQU     *
