* copy: copies a file byte for byte into a new file, which takes the
* original's attributes and date. The new file must not exist yet:
* I$Create refuses an existing one.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
outpath  RMB     1
from     RMB     2               where the two paths are named
to       RMB     2
fd       RMB     FD.LNK          attributes, owner and date of the original
buffer   RMB     2048
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /copy/
         FCB     2
start    LBSR    skipsp
         BEQ     .use
         CMPA    #'-             no options: "-?" asks for this line
         BEQ     .use
         STX     from,U
         LBSR    skipword        both paths are there before anything is done
         LBSR    skipsp
         BEQ     .use
         CMPA    #'-
         BEQ     .use
         STX     to,U
         LDX     from,U
         LDA     #READ.
         OS9     I$Open
         BCS     .infail
         STA     inpath,U
         LDX     to,U
         LDA     #WRITE.
         LDB     #%00011011      read and write for the owner and others
         OS9     I$Create
         BCS     .outfail
         STA     outpath,U
         LDA     inpath,U        a device without descriptors has nothing
         LDB     #SS.FD          to carry over
         LEAX    fd,U
         LDY     #FD.LNK
         OS9     I$GetStt
         BCS     .block
         LDA     outpath,U       the date is the data's, not today's
         LDB     #SS.FD
         LEAX    fd,U
         LDY     #FD.LNK
         OS9     I$SetStt
.block   LDA     inpath,U
         LEAX    buffer,U
         LDY     #2048
         OS9     I$Read
         BCS     .end
         LDA     outpath,U
         OS9     I$Write
         BCC     .block
         BRA     .outfail
.end     CMPB    #E$EOF
         BNE     .infail
         LDA     outpath,U
         OS9     I$Close
         BCS     .outfail
         LDA     inpath,U
         OS9     I$Close
         LBRA    exit0
.infail  LDX     from,U
         BRA     .fail
.outfail LDX     to,U
.fail    LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: copy <from> <to>"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
