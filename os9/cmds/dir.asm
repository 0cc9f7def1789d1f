* dir: the names in a directory (the data directory, or the one named), in
* columns; -e one line per file with its owner, date, attributes,
* descriptor sector and size; -x the execution directory.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
COLUMNS  EQU     4               names on a line, 16 columns each
dirpath  RMB     1
mode     RMB     1               DIR.+READ., with EXEC. for -x
extended RMB     1               nonzero with -e
column   RMB     1               names on the line so far
lineend  RMB     2               where the line built so far ends
title    RMB     2               the directory's name as given
time     RMB     6
entry    RMB     DIR.SZ
fd       RMB     16              the start of a file descriptor
line     RMB     128
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /dir/
         FCB     2
start    LDA     #DIR.+READ.
         STA     mode,U
         CLR     extended,U
         CLR     column,U
         LEAY    line,U
         STY     lineend,U
.option  LBSR    skipsp
         LBSR    option
         BEQ     .open
         CMPA    #'e
         BNE     .x
         INC     extended,U
         BRA     .option
.x       CMPA    #'x
         LBNE    .use
         LDA     mode,U
         ORA     #EXEC.
         STA     mode,U
         BRA     .option
.open    LDA     ,X
         CMPA    #CR
         BNE     .named
         LEAX    dot,PCR
.named   STX     title,U
.past    LDA     ,X+             nothing may follow the directory's name
         CMPA    #SPACE
         BHI     .past
         LEAX    -1,X
         LBSR    skipsp
         LBNE    .use
         LDX     title,U
         LDA     mode,U
         OS9     I$Open
         BCC     .opened
         LDX     title,U
         LBSR    patherr
         LBRA    exitb
.opened
         STA     dirpath,U
         LBSR    header
.next    LDA     dirpath,U
         LEAX    entry,U
         LDY     #DIR.SZ
         OS9     I$Read
         BCS     .end
         LDA     entry,U
         BEQ     .next           a deleted entry
         ANDA    #$7F
         CMPA    #'.
         BEQ     .next           . and .. and the hidden names
         TST     extended,U
         BEQ     .short
         LBSR    long
         BRA     .next
.short   LBSR    short
         BRA     .next
.end     CMPB    #E$EOF
         LBNE    exitb
         TST     column,U
         BEQ     .close
         LDY     lineend,U
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
.close   LDA     dirpath,U
         OS9     I$Close
         LBCS    exitb
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage

* header: " Directory of NAME  2026/12/18 19:05", and the column titles
* with -e.
header   LEAX    time,U
         OS9     F$Time
         LBCS    exitb
         LEAY    line,U
         LEAX    of,PCR
         LBSR    addstr
         LDX     title,U
.title   LDA     ,X+
         CMPA    #SPACE
         BLS     .date
         STA     ,Y+
         BRA     .title
.date    LDD     #SPACE*256+SPACE
         STD     ,Y++
         LEAX    time,U
         LBSR    adddate
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
         TST     extended,U
         BEQ     .done
         LEAX    titles,PCR
         LBSR    puts
         LBCS    exitb
.done    RTS

* short: the entry's name in the next column; a full line is written.
* A name wider than its column pushes the rest of the line on.
short    LDY     lineend,U
         LDB     column,U
         BEQ     .name
         LDA     #SPACE          at least one space between names
         STA     ,Y+
         LDA     #16
         MUL
         LEAX    line,U
         LEAX    D,X             where the column starts
         LDA     #SPACE
.pad     PSHS    X
         CMPY    ,S++
         BHS     .name
         STA     ,Y+
         BRA     .pad
.name    LEAX    entry,U
         LBSR    addname
         STY     lineend,U
         INC     column,U
         LDA     column,U
         CMPA    #COLUMNS
         BLO     .done
         CLR     column,U
         LEAX    line,U
         STX     lineend,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
.done    RTS

* long: the entry's line with -e, from its file descriptor.
long     LDA     entry+DIR.FD,U  the sector number: high byte and length in Y
         LDB     #16
         TFR     D,Y
         LDA     dirpath,U
         LDB     #SS.FDInf
         LEAX    fd,U
         PSHS    U
         LDU     entry+DIR.FD+1,U the low 16 bits of the sector number
         OS9     I$GetStt
         PULS    U
         LBCS    exitb
         LEAY    line,U
         LDX     fd+FD.OWN,U
         LDA     #5
         LBSR    num16
         LDB     #SPACE
         STB     ,Y+
         LEAX    fd+FD.DAT,U
         LBSR    adddate
         LDD     #SPACE*256+SPACE
         STD     ,Y++
         LEAX    letters,PCR     one letter for each attribute bit set
         LDB     fd+FD.ATT,U
.attr    LDA     ,X+
         BEQ     .sector
         ASLB
         BCS     .set
         LDA     #'-
.set     STA     ,Y+
         BRA     .attr
.sector  LDD     #SPACE*256+SPACE
         STD     ,Y++
         STA     ,Y+
         LDA     entry+DIR.FD,U
         LBSR    hex2
         LDA     entry+DIR.FD+1,U
         LBSR    hex2
         LDA     entry+DIR.FD+2,U
         LBSR    hex2
         LEAX    fd+FD.SIZ,U
         LDA     #11
         LBSR    num32
         LDB     #SPACE
         STB     ,Y+
         LEAX    entry,U
         LBSR    addname
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
         RTS

dot      FCC     "."
         FCB     CR
of       FCC     " Directory of "
         FCB     0
titles   FCC     "Owner Last modified     Attributes Sector       Size Name"
         FCB     CR
         FCC     "----- ----------------  ---------- ------ ---------- ----"
         FCB     CR,0
letters  FCC     "dsewrewr"
         FCB     0
use      FCC     "Use: dir [-e] [-x] [<directory>]"
         FCB     CR
         FCC     "  -e  with owner, date, attributes, sector and size"
         FCB     CR
         FCC     "  -x  the execution directory"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
