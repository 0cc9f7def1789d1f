* more: writes a file (or its standard input) a screen at a time when its
* output is a terminal: after each screen "--More--" waits for a key from
* the terminal: space the next screen, Enter one more line, q the end.
* To a pipe or a file it copies the lines unchanged.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
keypath  RMB     1               the terminal the keys come from; 0: no paging
page     RMB     1               lines of a screen (its rows less one)
count    RMB     1               lines still to write before the prompt
key      RMB     1
got      RMB     2               bytes in block
next     RMB     2               the next of them to take
pathname RMB     2
block    RMB     256
options  RMB     32
line     RMB     256
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /more/
         FCB     1
start    CLR     inpath,U
         CLR     keypath,U
         LDD     #0
         STD     got,U
         STD     next,U
         LEAY    stdin,PCR
         STY     pathname,U
         LBSR    skipsp
         BEQ     .paging         no path: the standard input
         CMPA    #'-
         LBEQ    .use
         STX     pathname,U
         LBSR    skipword
         LBSR    skipsp
         LBNE    .use
         LDX     pathname,U
         LDA     #READ.
         OS9     I$Open
         LBCS    .fail
         STA     inpath,U
.paging  LDA     #StdOut         a terminal on the output: pages
         LDB     #SS.Opt
         LEAX    options,U
         OS9     I$GetStt
         BCS     .lines
         TST     options,U
         BNE     .lines
         LDA     #StdOut
         LDB     #SS.ScSiz
         OS9     I$GetStt
         BCS     .lines
         TFR     Y,D
         TSTA
         BEQ     .rows
         LDB     #255
.rows    DECB
         BEQ     .lines          one row: nothing to page
         STB     page,U
         STB     count,U
         LEAX    term,PCR
         LDA     #READ.
         OS9     I$Open
         BCS     .lines
         STA     keypath,U
.lines   LBSR    getline
         BCS     .end
         LDA     #StdOut
         OS9     I$WritLn
         LBCS    exitb
         TST     keypath,U
         BEQ     .lines
         DEC     count,U
         BNE     .lines
         BSR     ask
         BRA     .lines
.end     CMPB    #E$EOF
         BNE     .fail
         LBRA    exit0
.fail    LDX     pathname,U
         LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* ask: "--More--" and a key: q ends, Enter gives one more line, any other
* key a screen more.
ask      LEAX    prompt,PCR
         LDY     #promptsz
         LDA     #StdOut
         OS9     I$Write
         LDA     keypath,U       the key is not echoed
         LDB     #SS.Opt
         LEAX    options,U
         OS9     I$GetStt
         LDA     options+PD.EKO-PD.OPT,U
         PSHS    A
         CLR     options+PD.EKO-PD.OPT,U
         LDA     keypath,U
         LDB     #SS.Opt
         OS9     I$SetStt
         LEAX    key,U
         LDY     #1
         LDA     keypath,U
         OS9     I$Read
         PULS    A
         PSHS    B,CC
         STA     options+PD.EKO-PD.OPT,U
         LEAX    options,U
         LDA     keypath,U
         LDB     #SS.Opt
         OS9     I$SetStt
         PULS    B,CC
         BCS     .quit           the terminal's end: no more
         LEAX    erase,PCR
         LDY     #erasesz
         LDA     #StdOut
         OS9     I$Write
         LDA     key,U
         ORA     #$20
         CMPA    #'q
         BEQ     .quit
         LDA     key,U
         CMPA    #CR
         BEQ     .one
         CMPA    #LF
         BEQ     .one
         LDA     page,U
         STA     count,U
         RTS
.one     LDA     #1
         STA     count,U
         RTS
.quit    LEAX    erase,PCR
         LDY     #erasesz
         LDA     #StdOut
         OS9     I$Write
         LBRA    exit0

* getline: the next line of the input at X, ended by CR whether the input
* ends it with CR or with LF (a host text file), Y its length; a line of
* more than 255 bytes comes in pieces. C set and B = the error (211 at the
* end of the input).
getline  LEAY    line,U
.byte    PSHS    Y
         BSR     getbyte
         PULS    Y
         BCS     .end
         CMPA    #LF
         BEQ     .ended
         STA     ,Y+
         CMPA    #CR
         BEQ     .done
         PSHS    Y
         LEAX    line+255,U
         CMPX    ,S++
         BNE     .byte
.ended   LDA     #CR
         STA     ,Y+
.done    TFR     Y,D
         LEAX    line,U
         PSHS    X
         SUBD    ,S++
         TFR     D,Y
         CLRB
         RTS
.end     CMPB    #E$EOF
         BNE     .bad
         PSHS    Y               a last line without its end
         LEAX    line,U
         CMPX    ,S++
         BNE     .ended
.bad     ORCC    #$01
         RTS

* getbyte: the next byte of the input in A; C set and B = the error.
getbyte  LDD     next,U
         CMPD    got,U
         BLO     .take
         LEAX    block,U
         LDY     #256
         LDA     inpath,U
         OS9     I$Read
         BCS     .bad
         STY     got,U
         LDD     #0
         STD     next,U
.take    LEAX    block,U
         LDD     next,U
         LEAX    D,X
         ADDD    #1
         STD     next,U
         LDA     ,X
         ANDCC   #$FE
         RTS
.bad     ORCC    #$01
         RTS

LF       EQU     $0A
term     FCC     "/term"
         FCB     CR
stdin    FCC     "stdin"
         FCB     CR
prompt   FCC     "--More--"
promptsz EQU     *-prompt
erase    FCB     CR
         FCC     "        "
         FCB     CR
erasesz  EQU     *-erase
use      FCC     "Use: more [<path>]"
         FCB     CR
         FCC     "  space: a screen more, Enter: a line more, q: the end"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
