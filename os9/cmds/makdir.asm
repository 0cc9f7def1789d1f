* makdir: makes the directories named.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /makdir/
         FCB     1
start    LBSR    skipsp
         BEQ     .use
.dir     CMPA    #'-             no options: "-?" asks for this line
         BEQ     .use
         LDB     #%00111111      every right for everybody
         OS9     I$MakDir        X moves past the name
         LBCS    exitb
         LBSR    skipsp
         BNE     .dir
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: makdir <path> [<path> ...]"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
