* mdir: lists the modules of the run's module directory, read where OS-9
* keeps it (the table whose bounds are at $0026 and $0028: a module's
* address and link count per 4-byte entry). With -e each module's address,
* size, type and language, attributes and revision, and link count.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
extended RMB     1               nonzero with -e
column   RMB     1               names on the line so far
entry    RMB     2
line     RMB     80
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /mdir/
         FCB     1
DirStart EQU     $0026
DirEnd   EQU     $0028
PerLine  EQU     5               names on a line without -e
start    CLR     extended,U
         CLR     column,U
         LBSR    skipsp
         BEQ     .list
         LBSR    option
         CMPA    #'e
         BNE     .use
         INC     extended,U
         LBSR    skipsp
         BNE     .use
.list    LEAX    title,PCR
         LDA     #StdOut
         LBSR    puts
         TST     extended,U
         BEQ     .first
         LEAX    heading,PCR
         LBSR    puts
.first   LDX     >DirStart
         STX     entry,U
.next    LDX     entry,U
         CMPX    >DirEnd
         BHS     .end
         LEAX    4,X
         STX     entry,U
         LDX     -4,X            the module's address
         BEQ     .next
         LEAY    line,U
         TST     extended,U
         BEQ     .short
         BSR     details
         BRA     .next
.short   BSR     shortname
         BRA     .next
.end     LDA     column,U        a line of names not yet ended
         BEQ     .done
         LDB     #16
         MUL
         LEAY    line,U
         LEAY    D,Y
         LBSR    flush
.done    LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage

* shortname: the name of the module at X in a column of 16; a full line
* goes out.
shortname LDA    column,U
         LDB     #16
         MUL
         LEAY    line,U
         LEAY    D,Y
         PSHS    Y
         LDD     M$Name,X
         LEAX    D,X
         LBSR    addname
.pad     TFR     Y,D
         SUBD    ,S
         CMPD    #16
         BHS     .padded
         LDA     #SPACE
         STA     ,Y+
         BRA     .pad
.padded  LEAS    2,S
         INC     column,U
         LDA     column,U
         CMPA    #PerLine
         BLO     .keep
         LBSR    flush
.keep    RTS

* flush: the line of names up to Y (trailing spaces dropped) goes out.
flush    LEAX    line,U
.trim    PSHS    X
         CMPY    ,S++
         BLS     .out
         LDA     -1,Y
         CMPA    #SPACE
         BNE     .out
         LEAY    -1,Y
         BRA     .trim
.out     LDA     #StdOut
         LBSR    putline
         CLR     column,U
         RTS

* details: "addr size ty at links name" for the module at X.
details  PSHS    X
         TFR     X,D
         LBSR    hex4
         LDA     #SPACE
         STA     ,Y+
         LDD     M$Size,X
         LBSR    hex4
         LDA     #SPACE
         STA     ,Y+
         LDA     M$Type,X
         LBSR    hex2
         LDA     #SPACE
         STA     ,Y+
         LDA     M$Revs,X
         LBSR    hex2
         LDX     entry,U         the links: the entry's second word
         LDX     -2,X
         LDA     #6
         LBSR    num16
         LDA     #SPACE
         STA     ,Y+
         LDX     ,S
         LDD     M$Name,X
         LEAX    D,X
         LBSR    addname
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         PULS    X,PC

* hex4: D as four hexadecimal digits at Y; Y moves past them.
hex4     PSHS    B
         LBSR    hex2
         PULS    A
         LBRA    hex2

title    FCC     "  Module directory"
         FCB     CR,0
heading  FCC     "Addr Size Ty At  Links Name"
         FCB     CR
         FCC     "---- ---- -- -- ------ ---------"
         FCB     CR,0
use      FCC     "Use: mdir [-e]"
         FCB     CR
         FCC     "  lists the modules in the module directory"
         FCB     CR
         FCC     "  -e  with address, size, type, revision and links"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
