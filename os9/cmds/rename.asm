* rename: gives a file or directory a new name in the directory it is in,
* as OS-9's rename does: the entry at the file's place in its directory
* (PD.DCP of its path) gets the new name. A name that is taken is refused.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
length   RMB     1               of the new name
oldname  RMB     2
newname  RMB     2
options  RMB     32
newbytes RMB     32
parent   RMB     200             the directory the file is in, then
         RMB     256             stack                 the taken-name test
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /rename/
         FCB     1
start    LBSR    skipsp
         LBEQ    .use
         CMPA    #'-
         LBEQ    .use
         STX     oldname,U
         LBSR    skipword
         LBSR    skipsp
         LBEQ    .use
         STX     newname,U
         LBSR    skipword
         LBSR    skipsp
         LBNE    .use
         LDX     newname,U       the new name: one OS-9 name, nothing more
         OS9     F$PrsNam
         LBCS    .badname
         CMPX    newname,U       no slash before it
         LBNE    .badname
         STB     length,U
         LDA     ,Y
         CMPA    #SPACE
         LBHI    .badname
         LDX     oldname,U       the file's place in its directory
         LDA     #READ.
         OS9     I$Open
         BCC     .opened
         CMPB    #E$FNA          a directory
         BNE     .oldfail
         LDX     oldname,U
         LDA     #DIR.+READ.
         OS9     I$Open
         BCS     .oldfail
.opened  STA     path,U
         LEAX    options,U
         LDB     #SS.Opt
         OS9     I$GetStt
         PSHS    B,CC
         LDA     path,U
         OS9     I$Close
         PULS    B,CC
         BCS     .oldfail
         BSR     parentof
         LBSR    taken
         BCS     .newfail
         LEAY    newbytes,U      the name's bytes, the last with bit 7 set
         LDX     newname,U
         LDB     length,U
.copy    LDA     ,X+
         STA     ,Y+
         DECB
         BNE     .copy
         LDA     -1,Y
         ORA     #$80
         STA     -1,Y
         LBSR    parentof        the directory, for update
         LEAX    parent,U
         LDA     #DIR.+UPDAT.
         OS9     I$Open
         BCS     .oldfail
         STA     path,U
         LDX     options+PD.DCP-PD.OPT,U
         PSHS    U
         LDU     options+PD.DCP-PD.OPT+2,U
         OS9     I$Seek
         PULS    U
         BCS     .wrfail
         LEAX    newbytes,U
         CLRA
         LDB     length,U
         TFR     D,Y
         LDA     path,U
         OS9     I$Write
         BCS     .wrfail
         OS9     I$Close
         BCS     .oldfail
         LBRA    exit0
.wrfail  PSHS    B
         LDA     path,U
         OS9     I$Close
         PULS    B
.oldfail LDX     oldname,U
         LBSR    patherr
         LBRA    exitb
.badname LDB     #E$BNam
.newfail LDX     newname,U
         LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* parentof: the directory the old name is in, into parent with a CR: the
* name up to its last slash, or "." when it has none.
parentof LDX     oldname,U
         LEAY    parent,U
         PSHS    Y               where the last slash is copied, or none
         CLR     ,-S
         LDB     #190
.scan    LDA     ,X+
         CMPA    #SPACE
         BLS     .ended
         CMPA    #'/
         BNE     .keep
         STY     1,S
         INC     ,S
.keep    STA     ,Y+
         DECB
         BNE     .scan
.ended   TST     ,S+
         PULS    Y
         BNE     .cut
         LEAY    parent,U
         LDA     #'.
         STA     ,Y+
         BRA     .end
.cut     LEAX    parent,U        "/x": the root of the device stays "/"
         PSHS    X
         CMPY    ,S++
         BNE     .end
         LEAY    1,Y
.end     LDA     #CR
         STA     ,Y
         RTS

* taken: C set and B = 218 when the new name is there in the directory
* already (parent then holds that path).
taken    LEAY    parent,U
.find    LDA     ,Y+
         CMPA    #CR
         BNE     .find
         LDA     #'/
         STA     -1,Y
         LDX     newname,U
         LDB     length,U
.copy    LDA     ,X+
         STA     ,Y+
         DECB
         BNE     .copy
         LDA     #CR
         STA     ,Y
         LEAX    parent,U
         LDA     #READ.
         OS9     I$Open
         BCC     .there
         CMPB    #E$FNA          a directory of that name
         BEQ     .exists
         CLRB
         RTS
.there   OS9     I$Close
.exists  LDB     #E$CEF
         ORCC    #$01
         RTS
use      FCC     "Use: rename <path> <new name>"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
