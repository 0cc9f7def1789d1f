* dump: the bytes of a file (or of the standard input), 16 on a line: the
* offset and the bytes in hexadecimal, then the same bytes as text with a
* dot for each byte that is no printable character.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
pathname RMB     2
offset   RMB     4               of the line's first byte
count    RMB     1               bytes on the line
bytes    RMB     16
line     RMB     80
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /dump/
         FCB     1
start    CLR     inpath,U
         LEAY    stdin,PCR
         STY     pathname,U
         CLR     offset,U
         CLR     offset+1,U
         CLR     offset+2,U
         CLR     offset+3,U
         LBSR    skipsp
         BEQ     .lines          no path: the standard input
         CMPA    #'-
         LBEQ    .use
         STX     pathname,U
         LBSR    skipword        one path only
         LBSR    skipsp
         LBNE    .use
         LDX     pathname,U
         LDA     #READ.
         OS9     I$Open
         BCS     .fail
         STA     inpath,U
.lines   BSR     fill
         BCS     .fail
         TST     count,U
         BEQ     .done
         LBSR    showline
         BCS     .fail
         LDB     count,U         the offset moves on
         CLRA
         ADDD    offset+2,U
         STD     offset+2,U
         LDD     offset,U
         ADCB    #0
         ADCA    #0
         STD     offset,U
         LDB     count,U
         CMPB    #16
         BEQ     .lines          a short line was the last
.done    LBRA    exit0
.fail    LDX     pathname,U
         LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* fill: up to 16 bytes into bytes (fewer only at the end of the input);
* count = how many. C set and B = the error when reading fails.
fill     CLR     count,U
.more    LDB     count,U
         CMPB    #16
         BEQ     .full
         LEAX    bytes,U
         ABX
         NEGB
         ADDB    #16
         CLRA
         TFR     D,Y
         LDA     inpath,U
         OS9     I$Read
         BCS     .end
         TFR     Y,D
         ADDB    count,U
         STB     count,U
         BRA     .more
.end     CMPB    #E$EOF
         BNE     .bad
.full    CLRB
         RTS
.bad     ORCC    #$01
         RTS

* showline: "OOOOOOOO  XX XX ... XX  text" on the standard output.
showline LEAY    line,U
         LEAX    offset,U
         LDB     #4
.off     LDA     ,X+
         LBSR    hex2
         DECB
         BNE     .off
         LDD     #SPACE*256+SPACE
         STD     ,Y++
         LEAX    bytes,U
         CLRB
.hex     CMPB    count,U
         BHS     .blank
         LDA     B,X
         LBSR    hex2
         BRA     .sep
.blank   LDA     #SPACE          a short line keeps the text in its column
         STA     ,Y+
         STA     ,Y+
.sep     LDA     #SPACE
         STA     ,Y+
         INCB
         CMPB    #16
         BNE     .hex
         LDA     #SPACE
         STA     ,Y+
         CLRB
.text    CMPB    count,U
         BHS     .end
         LDA     B,X
         CMPA    #SPACE
         BLO     .dot
         CMPA    #$7E
         BLS     .put
.dot     LDA     #'.
.put     STA     ,Y+
         INCB
         BRA     .text
.end     LEAX    line,U
         LDA     #StdOut
         LBRA    putline

stdin    FCC     "stdin"
         FCB     CR
use      FCC     "Use: dump [<path>]"
         FCB     CR
         FCC     "  with no path: the standard input"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
