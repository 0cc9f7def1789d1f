* dirs_pwd: prints the data directory's full name as a pwd does: it reads
* "." and ".." of ever higher directories ("..", "../.." ...) until they
* have the same sector number (the top of the device), finding each
* directory's name in its parent by that number. With an argument it
* changes the data directory there first.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
pathnum  RMB     1
depth    RMB     1
here     RMB     3               sector number of the directory looked for
pathend  RMB     2               the CR that ends path
path     RMB     100             ".", "./..", "./../.." ...
entries  RMB     64
names    RMB     32*20           the names found, lowest first
line     RMB     400
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_pwd/
start    LBSR    skipsp
         BEQ     .walk
         LDA     #READ.
         OS9     I$ChgDir
         LBCS    failed
.walk    CLR     depth,U
         LEAY    path,U
         LDD     #C$PERD*256+C$CR
         STD     ,Y
         LEAY    1,Y
         STY     pathend,U
* Is the directory at path the top? Its ".." and "." are the same.
.level   LBSR    opendir
         LEAX    entries,U
         LDY     #2*DIR.SZ
         OS9     I$Read
         LBCS    failed
         OS9     I$Close
         LDD     entries+DIR.FD,U
         CMPD    entries+DIR.SZ+DIR.FD,U
         BNE     .up
         LDA     entries+DIR.FD+2,U
         CMPA    entries+DIR.SZ+DIR.FD+2,U
         BEQ     .top
.up      LDD     entries+DIR.SZ+DIR.FD,U
         STD     here,U
         LDA     entries+DIR.SZ+DIR.FD+2,U
         STA     here+2,U
         LDB     depth,U
         CMPB    #20
         LBHS    failed
         LDY     pathend,U       path/..
         LDD     #C$SLSH*256+C$PERD
         STD     ,Y++
         LDD     #C$PERD*256+C$CR
         STD     ,Y+
         STY     pathend,U
         LBSR    opendir
.search  LEAX    entries,U
         LDY     #DIR.SZ
         LDA     pathnum,U
         OS9     I$Read
         LBCS    failed
         TST     entries,U
         BEQ     .search         a deleted entry
         LDD     entries+DIR.FD,U
         CMPD    here,U
         BNE     .search
         LDA     entries+DIR.FD+2,U
         CMPA    here+2,U
         BNE     .search
         LDA     pathnum,U
         OS9     I$Close
         LDB     depth,U
         LDA     #DIR.SZ
         MUL
         LEAY    names,U
         LEAY    D,Y
         LEAX    entries,U
         LDB     #DIR.SZ
.copy    LDA     ,X+
         STA     ,Y+
         DECB
         BNE     .copy
         INC     depth,U
         LBRA    .level
* The device's name, then the names from the top down.
.top     LBSR    opendir
         LEAX    entries,U
         LDB     #SS.DevNm
         OS9     I$GetStt
         LBCS    failed
         OS9     I$Close
         LEAY    line,U
         LEAX    entries,U
         LBSR    addstr
.name    TST     depth,U
         BEQ     .print
         DEC     depth,U
         LDA     #C$SLSH
         STA     ,Y+
         LDB     depth,U
         LDA     #DIR.SZ
         MUL
         LEAX    names,U
         LEAX    D,X
         LBSR    addname
         BRA     .name
.print   LBSR    putline
         LBCS    failed
         CLRB
         OS9     F$Exit

* opendir: opens path as a directory; A = pathnum = the path number.
opendir  LEAX    path,U
         LDA     #DIR.+READ.
         OS9     I$Open
         LBCS    failed
         STA     pathnum,U
         RTS

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
