* attr: shows a file's attributes as dir -e does (d s pe pw pr e w r, a dash
* for each one not set), after setting or clearing those named:
*   -d -s -e -w -r -pe -pw -pr   set it,   -nd -ns -ne ... -npr   clear it
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
pathname RMB     2
setbits  RMB     1
clearbit RMB     1
attrs    RMB     1
line     RMB     16
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /attr/
         FCB     1
start    CLR     setbits,U
         CLR     clearbit,U
         LBSR    skipsp
         LBEQ    .use
         CMPA    #'-
         LBEQ    .use
         STX     pathname,U
         LBSR    skipword
.option  LBSR    skipsp
         BEQ     .open
         LBSR    attrbit
         LBCS    .use
         BRA     .option
.open    LDX     pathname,U
         LDA     #READ.
         OS9     I$Open
         BCC     .opened
         CMPB    #E$FNA          a directory
         BNE     .fail
         LDX     pathname,U
         LDA     #DIR.+READ.
         OS9     I$Open
         BCS     .fail
.opened  STA     path,U
         LEAX    attrs,U
         LDY     #1
         LDB     #SS.FD
         OS9     I$GetStt
         BCS     .failed
         LDA     setbits,U
         ORA     clearbit,U
         BEQ     .show
         LDA     attrs,U
         ORA     setbits,U
         LDB     clearbit,U
         COMB
         PSHS    B
         ANDA    ,S+
         STA     attrs,U
         LEAX    attrs,U
         LDY     #1
         LDA     path,U
         LDB     #SS.FD
         OS9     I$SetStt
         BCS     .failed
.show    LDA     path,U
         OS9     I$Close
         LEAY    line,U          the letters of the bits, high bit first
         LEAX    letters,PCR
         LDB     attrs,U
.bit     LDA     ,X+
         BEQ     .write
         ASLB
         BCS     .put
         LDA     #'-
.put     STA     ,Y+
         BRA     .bit
.write   LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
         LBRA    exit0
.failed  PSHS    B
         LDA     path,U
         OS9     I$Close
         PULS    B
.fail    LDX     pathname,U
         LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* attrbit: the option at X ("-w", "-npr", ...) into setbits or clearbit;
* X moves past it. C set when it is no such option.
attrbit  LDA     ,X+
         CMPA    #'-
         BNE     .bad
         LEAY    setbits,U
         LDA     ,X
         ORA     #$20
         CMPA    #'n
         BNE     .which
         LEAX    1,X
         LEAY    clearbit,U
.which   LDB     #$80            d s pe pw pr e w r
         LDA     ,X+
         ORA     #$20
         CMPA    #'p
         BNE     .plain
         LDA     ,X+
         ORA     #$20
         LDB     #$20
         CMPA    #'e
         BEQ     .found
         LSRB
         CMPA    #'w
         BEQ     .found
         LSRB
         CMPA    #'r
         BEQ     .found
         BRA     .bad
.plain   CMPA    #'d
         BEQ     .found
         LSRB
         CMPA    #'s
         BEQ     .found
         LDB     #$04
         CMPA    #'e
         BEQ     .found
         LSRB
         CMPA    #'w
         BEQ     .found
         LSRB
         CMPA    #'r
         BNE     .bad
.found   LDA     ,X              the option ends there
         CMPA    #SPACE
         BHI     .bad
         ORB     ,Y
         STB     ,Y
         ANDCC   #$FE
         RTS
.bad     ORCC    #$01
         RTS

letters  FCC     "dsewrewr"
         FCB     0
use      FCC     "Use: attr <path> [-[n]d|s|e|w|r|pe|pw|pr ...]"
         FCB     CR
         FCC     "  shows the attributes; -x sets one, -nx clears it"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
