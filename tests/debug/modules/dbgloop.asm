* Counts in X for ever without a service call: only the debug key (or a
* signal) stops it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     200             stack
size     EQU     .
name     FCS     /dbgloop/
         FCB     1
start    LEAX    1,X
         BRA     start
         EMOD
eom      EQU     *
