* makdir: makes the directories named. One that cannot be made is named on
* the standard error and the others are still made; the status is the
* first error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
status   RMB     1               the first error, 0 while there is none
pathname RMB     2
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /makdir/
         FCB     2
start    CLR     status,U
         LBSR    skipsp
         BEQ     .use
.dir     CMPA    #'-             no options: "-?" asks for this line
         BEQ     .use
         STX     pathname,U
         LDB     #%00111111      every right for everybody
         OS9     I$MakDir        X moves past the name
         BCC     .next
         LDX     pathname,U
         LBSR    patherr
         TST     status,U
         BNE     .skip
         STB     status,U
.skip    LBSR    skipword
.next    LBSR    skipsp
         BNE     .dir
         LDB     status,U
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: makdir <path> [<path> ...]"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
