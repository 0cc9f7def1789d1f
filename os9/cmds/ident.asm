* ident: the header of each module in the files named: name, size, CRC
* (checked), header parity (checked), execution offset and data size of a
* program, edition, type, language, attributes and revision. A file that
* is no module is named on the standard error; the others are still shown.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
status   RMB     1               the first error, 0 while there is none
modules  RMB     1               modules shown from this file
pathname RMB     2
modstart RMB     2               where the module starts in the file
left     RMB     2               bytes of the module the CRC has still to take
crc      RMB     3
header   RMB     13
buffer   RMB     256
line     RMB     80
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /ident/
         FCB     1
start    CLR     status,U
         LBSR    skipsp
         LBEQ    .use
.file    CMPA    #'-
         LBEQ    .use
         STX     pathname,U
         LDA     #READ.
         OS9     I$Open
         BCS     .fail
         STA     path,U
         LDD     #0
         STD     modstart,U
         CLR     modules,U
.module  BSR     one
         BCS     .bad
         BNE     .module         the next module of the file
         LDA     path,U
         OS9     I$Close
         BRA     .next
.bad     PSHS    B
         LDA     path,U
         OS9     I$Close
         PULS    B
.fail    LDX     pathname,U
         LBSR    patherr
         TST     status,U
         BNE     .next
         STB     status,U
.next    LDX     pathname,U
         LBSR    skipword
         LBSR    skipsp
         BNE     .file
         LDB     status,U
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* one: shows the module at modstart; Z set when the file ends there (after
* a module), C set and B = the error when no module is there.
one      LBSR    seekto
         LBCS    .error
         LEAX    header,U
         LDY     #13
         LDA     path,U
         OS9     I$Read
         BCC     .got
         CMPB    #E$EOF
         LBNE    .error
         TST     modules,U       an empty file is no module
         LBEQ    .nomod
         CLRB                    the end of the file
         RTS
.got     CMPY    #9
         LBLO    .nomod
         LDD     header,U
         CMPD    #$87CD
         LBNE    .nomod
         INC     modules,U
         LEAX    line,U
         LEAY    line,U
         LEAX    hfor,PCR
         LBSR    addstr
         LBSR    addmname
         LBCS    .error
         LEAX    line,U
         LBSR    out
         LBCS    .error
         LEAY    line,U          the size
         LEAX    hsize,PCR
         LBSR    addstr
         LDD     header+M$Size,U
         LBSR    addword
         LBSR    out
         LBCS    .error
         LBSR    checkcrc
         LBCS    .error
         LEAY    line,U          the parity
         LEAX    hparity,PCR
         LBSR    addstr
         LDA     header+M$Parity,U
         LBSR    addbyte
         LEAX    header,U
         LDB     #9
         CLRA
.parity  EORA    ,X+
         DECB
         BNE     .parity
         COMA                    the nine bytes give $FF when it is right
         LBSR    goodbad
         LBSR    out
         BCS     .error
         LDA     header+M$Type,U
         ANDA    #$F0
         CMPA    #Prgrm
         BNE     .kind
         LEAY    line,U          a program's entry and data size
         LEAX    hexec,PCR
         LBSR    addstr
         LDD     header+M$Exec,U
         LBSR    addword
         LBSR    out
         BCS     .error
         LEAY    line,U
         LEAX    hdata,PCR
         LBSR    addstr
         LDD     header+M$Mem,U
         LBSR    addword
         LBSR    out
         BCS     .error
.kind    LEAY    line,U
         LEAX    hkind,PCR
         LBSR    addstr
         LDA     header+M$Type,U
         LBSR    addbyte
         LDA     #SPACE
         STA     ,Y+
         LDA     header+M$Revs,U
         LBSR    addbyte
         LBSR    out
         BCS     .error
         LDD     modstart,U      on to the next module
         ADDD    header+M$Size,U
         STD     modstart,U
         ANDCC   #%11111010      Z and C clear: go on
         RTS
.nomod   LDB     #E$BMID
.error   ORCC    #$01
         RTS

* addmname: the module's name (at its name offset) and its edition at Y.
addmname LDD     modstart,U
         ADDD    header+M$Name,U
         LBSR    seekd
         BCS     .done
         LEAX    buffer,U
         LDY     #31
         LDA     path,U
         OS9     I$Read
         BCS     .done
         LEAY    line+13,U       after "Header for:  "
         LEAX    buffer,U
         LBSR    addname
         PSHS    X               the edition follows the name
         LEAX    hed,PCR
         LBSR    addstr
         PULS    X
.skip    LDA     ,X+
         BPL     .skip
         LDA     ,X
         LBSR    addbyte
         CLRB
.done    RTS

* checkcrc: "Module CRC:  $XXXXXX (Good)" after running F$CRC over the
* module but its last three bytes, which must be the complement.
checkcrc LDD     modstart,U
         LBSR    seekd
         LBCS    .done
         LDD     #$FFFF
         STD     crc,U
         STA     crc+2,U
         LDD     header+M$Size,U
         SUBD    #3
         BCS     .short
         STD     left,U
.chunk   LDD     left,U
         BEQ     .stored
         CMPD    #256
         BLS     .some
         LDD     #256
.some    TFR     D,Y
         LEAX    buffer,U
         LDA     path,U
         OS9     I$Read
         BCS     .short
         PSHS    Y
         LDD     left,U
         SUBD    ,S++
         STD     left,U
         PSHS    U
         LEAU    crc,U
         OS9     F$CRC
         PULS    U
         BCS     .done
         BRA     .chunk
.stored  LEAX    buffer,U
         LDY     #3
         LDA     path,U
         OS9     I$Read
         BCS     .short
         CMPY    #3
         BNE     .short
         LEAY    line,U
         LEAX    hcrc,PCR
         LBSR    addstr
         LDA     #'$
         STA     ,Y+
         LEAX    buffer,U
         LDB     #3
.hex     LDA     ,X+
         LBSR    hex2
         DECB
         BNE     .hex
         COM     crc,U           good when the stored bytes are the
         COM     crc+1,U         complement of what F$CRC made
         COM     crc+2,U
         LDD     crc,U
         CMPD    buffer,U
         BNE     .wrong
         LDA     crc+2,U
         CMPA    buffer+2,U
.wrong   TFR     CC,A
         ANDA    #%00000100      A = 0 when they differ
         EORA    #%00000100
         LBSR    goodbad
         LBRA    out
.short   LDB     #E$BMID
         ORCC    #$01
.done    RTS

* seekto: positions the file at modstart; seekd at the offset D.
seekto   LDD     modstart,U
seekd    PSHS    D,U
         LDA     path,U
         LDX     #0
         LDU     ,S
         OS9     I$Seek
         LEAS    2,S             (LEAS and PULS leave C and B alone)
         PULS    U
         RTS

* goodbad: " (Good)" when A is 0, else " (Bad)", at Y.
goodbad  LEAX    good,PCR
         TSTA
         BEQ     .put
         LEAX    bad,PCR
.put     LBRA    addstr

* addword: "$XXXX  #ddddd" for D at Y; addbyte: "$XX" for A.
addword  PSHS    D
         LDA     #'$
         STA     ,Y+
         LDA     ,S
         LBSR    hex2
         LDA     1,S
         LBSR    hex2
         LDD     #SPACE*256+'#
         STD     ,Y++
         PULS    X
         CLRA
         LBRA    num16
addbyte  PSHS    A
         LDA     #'$
         STA     ,Y+
         PULS    A
         LBRA    hex2

* out: the line from line to Y on the standard output.
out      LEAX    line,U
         LDA     #StdOut
         LBRA    putline

hfor     FCC     "Header for:  "
         FCB     0
hed      FCC     "  edition "
         FCB     0
hsize    FCC     "Module size: "
         FCB     0
hcrc     FCC     "Module CRC:  "
         FCB     0
hparity  FCC     "Hdr parity:  "
         FCB     0
hexec    FCC     "Exec. off:   "
         FCB     0
hdata    FCC     "Data size:   "
         FCB     0
hkind    FCC     "Ty/La At/Rv: "
         FCB     0
good     FCC     " (Good)"
         FCB     0
bad      FCC     " (Bad)"
         FCB     0
use      FCC     "Use: ident <path> [<path> ...]"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
