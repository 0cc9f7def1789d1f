* list: writes the files named, one after the other, line by line on the
* standard output.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
line     RMB     256
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /list/
         FCB     1
start    LBSR    skipsp
         BEQ     .use
.file    CMPA    #'-             no options: "-?" asks for this line
         BEQ     .use
         LDA     #READ.
         OS9     I$Open          X moves past the name
         LBCS    exitb
         STA     inpath,U
         PSHS    X
.line    LDA     inpath,U
         LEAX    line,U
         LDY     #256
         OS9     I$ReadLn
         BCS     .end
         LDA     #StdOut
         OS9     I$WritLn
         BCC     .line
         LBRA    exitb
.end     CMPB    #E$EOF
         LBNE    exitb
         LDA     inpath,U
         OS9     I$Close
         LBCS    exitb
         PULS    X
         LBSR    skipsp
         BNE     .file
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: list <path> [<path> ...]"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
