* sleep: waits the number of clock ticks given.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /sleep/
         FCB     1
start    LBSR    skipsp
         BEQ     .use
         LBSR    decnum
         BCS     .use
         PSHS    D
         LBSR    skipsp
         BNE     .use
         PULS    X
         OS9     F$Sleep
         LBCS    exitb
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: sleep <ticks>"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
