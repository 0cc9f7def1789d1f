* pwd: writes the full path of the data directory, e.g. "/dd/CMDS". It
* walks up through "..", finding each directory's name in its parent by
* the descriptor sector that "." gives, until ".." is "." itself (the top
* of the device), and puts the device's name in front.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
UPMAX    EQU     240             room for "../..", 3 bytes a level
RESMAX   EQU     400             room for the path written
dirpath  RMB     1
self     RMB     3               the descriptor sector of the directory
parent   RMB     3               ... and of its parent
pathbeg  RMB     2               where the path found so far starts
upend    RMB     2               where the ".." name ends
entry    RMB     DIR.SZ
device   RMB     32              SS.DevNm
up       RMB     UPMAX+1         "..", "../..", ... ending with CR
result   RMB     RESMAX          the path, built from its end
         RMB     1               the CR after the path
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /pwd/
         FCB     1
start    LEAX    dot,PCR         where we are, and the device's name
         LDA     #DIR.+READ.
         OS9     I$Open
         LBCS    exitb
         STA     dirpath,U
         LEAX    device,U
         LDB     #SS.DevNm
         OS9     I$GetStt
         LBCS    exitb
         LBSR    dots
         LEAX    result+RESMAX,U
         STX     pathbeg,U
         LDD     #'.*256+'.
         STD     up,U
         LEAX    up+2,U
         STX     upend,U
.level   LDD     self,U          the top when ".." is "."
         CMPD    parent,U
         BNE     .up
         LDA     self+2,U
         CMPA    parent+2,U
         BEQ     .top
.up      LDA     dirpath,U
         OS9     I$Close
         LBCS    exitb
         LDA     #CR
         STA     [upend,U]
         LEAX    up,U
         LDA     #DIR.+READ.
         OS9     I$Open
         LBCS    exitb
         STA     dirpath,U
         LDA     self+2,U        the one looked for, kept while dots reads
         PSHS    A               the parent's own two
         LDD     self,U
         PSHS    D
         LBSR    dots
.find    LDA     dirpath,U
         LEAX    entry,U
         LDY     #DIR.SZ
         OS9     I$Read
         BCS     .lost
         LDA     entry,U
         BEQ     .find
         LDD     entry+DIR.FD,U
         CMPD    ,S
         BNE     .find
         LDA     entry+DIR.FD+2,U
         CMPA    2,S
         BNE     .find
         LEAS    3,S
         LEAX    entry,U
         LBSR    prepend
         LDX     upend,U         one level further up next time
         LEAY    up+UPMAX-3,U
         PSHS    Y
         CMPX    ,S++
         LBHI    toolong
         LDA     #'/
         STA     ,X+
         LDD     #'.*256+'.
         STD     ,X++
         STX     upend,U
         BRA     .level
.lost    CMPB    #E$EOF          the end of the directory: the name is not
         LBNE    exitb           one OS-9 can hold, or it went away
         LDB     #E$PNNF
         LBRA    exitb
.top     LDA     dirpath,U
         OS9     I$Close
         LBCS    exitb
         LEAX    device,U        the device's name, with or without its "/"
         LDA     ,X
         CMPA    #'/
         BNE     .device
         LEAX    1,X
.device  TST     ,X
         BEQ     .write
         LEAY    entry,U         as an OS-9 name, for prepend
         LDB     #29
.copy    LDA     ,X+
         BEQ     .ended
         STA     ,Y+
         BMI     .named
         DECB
         BNE     .copy
.ended   LDA     -1,Y
         ORA     #$80
         STA     -1,Y
.named   LEAX    entry,U
         BSR     prepend
.write   LDX     pathbeg,U
         LDA     #CR
         STA     result+RESMAX,U
         LDA     #StdOut
         LDY     #RESMAX+1
         OS9     I$WritLn
         LBCS    exitb
         LBRA    exit0

* dots: the first two entries of the directory open on dirpath, ".." and
* ".", into parent and self.
dots     LDA     dirpath,U
         LEAX    entry,U
         LDY     #DIR.SZ
         OS9     I$Read
         LBCS    exitb
         LDD     entry+DIR.FD,U
         STD     parent,U
         LDA     entry+DIR.FD+2,U
         STA     parent+2,U
         LDA     dirpath,U
         OS9     I$Read
         LBCS    exitb
         LDD     entry+DIR.FD,U
         STD     self,U
         LDA     entry+DIR.FD+2,U
         STA     self+2,U
         RTS

* prepend: "/" and the OS-9 name at X in front of the path found so far.
prepend  PSHS    X
         CLRB
.length  INCB
         LDA     ,X+
         BMI     .room
         CMPB    #29
         BLO     .length
.room    PULS    X
         INCB                    with the "/"
         CLRA
         PSHS    D
         LDD     pathbeg,U
         SUBD    ,S++            where the path will start
         PSHS    D
         LEAY    result,U
         CMPY    ,S
         LBHI    toolong
         PULS    Y
         STY     pathbeg,U
         LDA     #'/
         STA     ,Y+
         LBSR    addname
         RTS

* toolong: a path deeper than the room for it.
toolong  LDB     #E$BPNam
         LBRA    exitb

dot      FCC     "."
         FCB     CR
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
