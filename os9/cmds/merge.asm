* merge: copies the files named, one after the other, byte for byte to
* the standard output.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
buffer   RMB     2048
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /merge/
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
.block   LDA     inpath,U
         LEAX    buffer,U
         LDY     #2048
         OS9     I$Read
         BCS     .end
         LDA     #StdOut
         OS9     I$Write
         BCC     .block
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
use      FCC     "Use: merge <path> [<path> ...]"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
