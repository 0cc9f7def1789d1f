* tmode: shows or sets the options of a terminal path (SS.Opt): with no
* option it lists them; "name=value" sets one (decimal for counts and
* switches, hexadecimal for keys), "name" turns a switch on and "-name"
* off. ".N" first picks path N (default: 1, the standard output). The
* runner keeps a terminal's options for the whole run, so a setting lasts
* until it is changed again or the run ends.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
changed  RMB     1
value    RMB     1
count    RMB     1               options on the line so far
wordat   RMB     2
word     RMB     8
area     RMB     32              the option section
line     RMB     100
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /tmode/
         FCB     1
Hex      EQU     1               kind: a key, in hexadecimal
Alias    EQU     $80             kind: another name, not listed
PerLine  EQU     8
start    LDA     #StdOut
         STA     path,U
         CLR     changed,U
         LBSR    skipsp
         LDA     ,X
         CMPA    #'.
         BNE     .get
         LDA     1,X
         SUBA    #'0
         CMPA    #9
         LBHI    .use
         STA     path,U
         LEAX    2,X
.get     PSHS    X
         LEAX    area,U
         LDA     path,U
         LDB     #SS.Opt
         OS9     I$GetStt
         PULS    X
         LBCS    exitb
.arg     LBSR    skipsp
         BEQ     .apply
         LBSR    setting
         BRA     .arg
.apply   TST     changed,U
         BEQ     .show
         LEAX    area,U
         LDA     path,U
         LDB     #SS.Opt
         OS9     I$SetStt
         LBCS    exitb
         LBRA    exit0
.show    LBSR    show
         LBRA    exit0
.use     BRA     showuse
showuse  LEAX    use,PCR
         LBRA    usage

* setting: the option at X ("name=value", "name", "-name") into the
* area; X moves past it. Ends the command with an error line when the
* option is unknown or its value bad.
setting  STX     wordat,U
         LDA     #1              a bare name turns a switch on
         STA     value,U
         LDD     ,X
         CMPD    #'-*256+'?
         LBEQ    showuse
         CMPA    #'-
         BNE     .name
         CLR     value,U
         LEAX    1,X
.name    LEAY    word,U
         LDB     #8
         PSHS    B
.clear   CLR     ,Y+
         DEC     ,S
         BNE     .clear
         PULS    B
         LEAY    word,U
.char    LDA     ,X
         CMPA    #'=
         BEQ     .find
         CMPA    #SPACE
         BEQ     .find
         CMPA    #CR
         BEQ     .find
         ORA     #$20            lower case
         PSHS    Y
         LEAY    word+8,U
         CMPY    ,S
         PULS    Y
         BEQ     .bad            too long for any option
         STA     ,Y+
         LEAX    1,X
         BRA     .char
.find    PSHS    X
         LEAX    table,PCR
.entry   TST     ,X
         BEQ     .unknown
         LEAY    word,U
         LDB     #8
.same    LDA     ,X+
         CMPA    ,Y+
         BNE     .other
         DECB
         BNE     .same
         BRA     .found
.other   LEAX    B,X             the rest of the name, the offset, the kind
         LEAX    1,X
         BRA     .entry
.unknown PULS    X
         BRA     .bad
.found   LDD     ,X              A = offset, B = kind
         PULS    X
         PSHS    D
         LDA     ,X
         CMPA    #'=
         BNE     .store
         LEAX    1,X
         LDB     1,S
         ANDB    #Hex
         BEQ     .decimal
         LBSR    hexnum
         BRA     .number
.decimal LBSR    decnum
.number  BCS     .badnum
         TSTA
         BNE     .badnum         options are single bytes
         STB     value,U
         LDB     ,X
         CMPB    #SPACE
         BEQ     .store
         CMPB    #CR
         BNE     .badnum
.store   PULS    D
         LEAY    area,U
         LDB     value,U
         STB     A,Y
         INC     changed,U
         RTS
.badnum  LEAS    2,S
.bad     LDX     wordat,U
         LDB     #235            Bad Name
         LEAY    me,PCR
         LBRA    pathfail

* show: every option as "name=value", PerLine to a line.
show     LEAX    table,PCR
         LEAY    line,U
         CLR     count,U
.entry   TST     ,X
         BEQ     .last
         LDB     9,X             kind
         BITB    #Alias
         BNE     .next
         TST     count,U
         BEQ     .first
         LDA     #SPACE
         STA     ,Y+
.first   PSHS    X
         LDB     #8
.name    LDA     ,X+
         BEQ     .named
         STA     ,Y+
         DECB
         BNE     .name
.named   LDA     #'=
         STA     ,Y+
         PULS    X
         LDA     8,X             offset
         PSHS    Y
         LEAY    area,U
         LDA     A,Y
         PULS    Y
         LDB     9,X
         BITB    #Hex
         BEQ     .dec
         LBSR    hex2
         BRA     .shown
.dec     PSHS    X
         TFR     A,B
         CLRA
         TFR     D,X
         CLRA                    no padding
         LBSR    num16
         PULS    X
.shown   INC     count,U
         LDA     count,U
         CMPA    #PerLine
         BLO     .next
         BSR     .out
.next    LEAX    10,X
         BRA     .entry
.last    TST     count,U
         BEQ     .done
         BSR     .out
.done    RTS
.out     PSHS    X
         LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LEAY    line,U
         CLR     count,U
         PULS    X,PC

* The options by name: 8 bytes of name (zeros after it), the offset in
* the option section, the kind. OS-9's longer names follow as aliases.
table    FCC     "upc"
         FCB     0,0,0,0,0,PD.UPC-PD.OPT,0
         FCC     "bso"
         FCB     0,0,0,0,0,PD.BSO-PD.OPT,0
         FCC     "dlo"
         FCB     0,0,0,0,0,PD.DLO-PD.OPT,0
         FCC     "eko"
         FCB     0,0,0,0,0,PD.EKO-PD.OPT,0
         FCC     "alf"
         FCB     0,0,0,0,0,PD.ALF-PD.OPT,0
         FCC     "nul"
         FCB     0,0,0,0,0,PD.NUL-PD.OPT,0
         FCC     "pau"
         FCB     0,0,0,0,0,PD.PAU-PD.OPT,0
         FCC     "pag"
         FCB     0,0,0,0,0,PD.PAG-PD.OPT,0
         FCC     "bsp"
         FCB     0,0,0,0,0,PD.BSP-PD.OPT,Hex
         FCC     "del"
         FCB     0,0,0,0,0,PD.DEL-PD.OPT,Hex
         FCC     "eor"
         FCB     0,0,0,0,0,PD.EOR-PD.OPT,Hex
         FCC     "eof"
         FCB     0,0,0,0,0,PD.EOF-PD.OPT,Hex
         FCC     "rpr"
         FCB     0,0,0,0,0,PD.RPR-PD.OPT,Hex
         FCC     "dup"
         FCB     0,0,0,0,0,PD.DUP-PD.OPT,Hex
         FCC     "psc"
         FCB     0,0,0,0,0,PD.PSC-PD.OPT,Hex
         FCC     "int"
         FCB     0,0,0,0,0,PD.INT-PD.OPT,Hex
         FCC     "qut"
         FCB     0,0,0,0,0,PD.QUT-PD.OPT,Hex
         FCC     "bse"
         FCB     0,0,0,0,0,PD.BSE-PD.OPT,Hex
         FCC     "ovf"
         FCB     0,0,0,0,0,PD.OVF-PD.OPT,Hex
         FCC     "par"
         FCB     0,0,0,0,0,PD.PAR-PD.OPT,Hex
         FCC     "bau"
         FCB     0,0,0,0,0,PD.BAU-PD.OPT,Hex
         FCC     "xon"
         FCB     0,0,0,0,0,PD.XON-PD.OPT,Hex
         FCC     "xoff"
         FCB     0,0,0,0,PD.XOFF-PD.OPT,Hex
         FCC     "bsb"
         FCB     0,0,0,0,0,PD.BSO-PD.OPT,Alias
         FCC     "bsl"
         FCB     0,0,0,0,0,PD.DLO-PD.OPT,Alias
         FCC     "echo"
         FCB     0,0,0,0,PD.EKO-PD.OPT,Alias
         FCC     "lf"
         FCB     0,0,0,0,0,0,PD.ALF-PD.OPT,Alias
         FCC     "null"
         FCB     0,0,0,0,PD.NUL-PD.OPT,Alias
         FCC     "pause"
         FCB     0,0,0,PD.PAU-PD.OPT,Alias
         FCC     "reprint"
         FCB     0,PD.RPR-PD.OPT,Alias+Hex
         FCC     "abort"
         FCB     0,0,0,PD.QUT-PD.OPT,Alias+Hex
         FCC     "quit"
         FCB     0,0,0,0,PD.INT-PD.OPT,Alias+Hex
         FCC     "bell"
         FCB     0,0,0,0,PD.OVF-PD.OPT,Alias+Hex
         FCC     "type"
         FCB     0,0,0,0,PD.PAR-PD.OPT,Alias+Hex
         FCC     "baud"
         FCB     0,0,0,0,PD.BAU-PD.OPT,Alias+Hex
         FCB     0
me       FCC     "tmode"
         FCB     0
use      FCC     "Use: tmode [.<path>] [<option>[=<value>] | -<option> ...]"
         FCB     CR
         FCC     "  shows the terminal options, or sets them: upc bso dlo eko alf"
         FCB     CR
         FCC     "  nul pau pag (decimal), bsp del eor eof rpr dup psc int qut bse"
         FCB     CR
         FCC     "  ovf par bau xon xoff (hexadecimal keys); -name turns a switch off"
         FCB     CR,0
         INCLUDE pathfail.inc
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
