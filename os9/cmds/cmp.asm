* cmp: compares two files byte for byte and lists the bytes that differ,
* by offset, with the two values in hexadecimal; then the counts, and which
* file is longer when one ends first.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path1    RMB     1
path2    RMB     1
name1    RMB     2
name2    RMB     2
byte1    RMB     1
byte2    RMB     1
ended    RMB     1               bit 0: the first file ended, bit 1: the second
compared RMB     4
differ   RMB     4
line     RMB     80
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /cmp/
         FCB     1
start    LDD     #0
         STD     compared,U
         STD     compared+2,U
         STD     differ,U
         STD     differ+2,U
         LBSR    skipsp
         LBEQ    .use
         CMPA    #'-
         LBEQ    .use
         STX     name1,U
         LBSR    skipword
         LBSR    skipsp
         LBEQ    .use
         CMPA    #'-
         LBEQ    .use
         STX     name2,U
         LBSR    skipword
         LBSR    skipsp
         LBNE    .use
         LDX     name1,U
         LDA     #READ.
         OS9     I$Open
         LBCS    .fail1
         STA     path1,U
         LDX     name2,U
         LDA     #READ.
         OS9     I$Open
         LBCS    .fail2
         STA     path2,U
         LEAX    title,PCR
         LDA     #StdOut
         LBSR    puts
         LBCS    exitb
.next    CLR     ended,U
         LDA     path1,U
         LEAX    byte1,U
         LBSR    getbyte
         LBCS    .fail1
         BNE     .second
         INC     ended,U
.second  LDA     path2,U
         LEAX    byte2,U
         LBSR    getbyte
         LBCS    .fail2
         BNE     .both
         LDA     ended,U
         ORA     #2
         STA     ended,U
.both    LDA     ended,U
         BNE     .end
         LDA     byte1,U
         CMPA    byte2,U
         BEQ     .same
         LEAX    differ,U
         LBSR    inc32
         LEAY    line,U          " OOOOOOOO  XX YY"
         LDA     #SPACE
         STA     ,Y+
         LEAX    compared,U
         LBSR    addhex32
         LDD     #SPACE*256+SPACE
         STD     ,Y++
         LDA     byte1,U
         LBSR    hex2
         LDA     #SPACE
         STA     ,Y+
         LDA     byte2,U
         LBSR    hex2
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
.same    LEAX    compared,U
         LBSR    inc32
         BRA     .next
.end     LEAX    counted,PCR     the counts
         LEAY    line,U
         LBSR    addstr
         LEAX    compared,U
         LBSR    addhex32
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
         LEAX    differed,PCR
         LEAY    line,U
         LBSR    addstr
         LEAX    differ,U
         LBSR    addhex32
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
         LDA     ended,U
         CMPA    #3
         BEQ     .done
         LDX     name2,U         the one that did not end is longer
         CMPA    #1
         BEQ     .longer
         LDX     name1,U
.longer  LEAY    line,U
         LDA     #SPACE
         STA     ,Y+
.copy    LDA     ,X+
         CMPA    #SPACE
         BLS     .named
         STA     ,Y+
         BRA     .copy
.named   LEAX    longer,PCR
         LBSR    addstr
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
.done    LBRA    exit0
.fail1   LDX     name1,U
         BRA     .fail
.fail2   LDX     name2,U
.fail    LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* getbyte: one byte of path A at X; Z set at the end of the file, C set
* and B = the error when reading fails.
getbyte  LDY     #1
         OS9     I$Read
         BCS     .end
         ANDCC   #%11111011      clear Z
         RTS
.end     CMPB    #E$EOF
         BNE     .bad

         CLRB                    Z set, C clear
         RTS
.bad     ORCC    #$01
         RTS

* inc32: adds 1 to the 4-byte value at X.
inc32    INC     3,X
         BNE     .done
         INC     2,X
         BNE     .done
         INC     1,X
         BNE     .done
         INC     ,X
.done    RTS

* addhex32: the 4-byte value at X as 8 hexadecimal digits at Y.
addhex32 LDB     #4
.byte    LDA     ,X+
         LBSR    hex2
         DECB
         BNE     .byte
         RTS

title    FCC     " Differences"
         FCB     CR
         FCC     " byte      #1 #2"
         FCB     CR
         FCC     " ========  == =="
         FCB     CR,0
counted  FCC     " Bytes compared:  "
         FCB     0
differed FCC     " Bytes different: "
         FCB     0
longer   FCC     " is longer"
         FCB     0
use      FCC     "Use: cmp <path> <path>"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
