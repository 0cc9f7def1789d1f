* tee: copies its standard input line by line to the standard output and
* into every file named, each made new.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
MAXFILES EQU     12              the paths left besides the three standard ones
nfiles   RMB     1
outpaths RMB     MAXFILES
line     RMB     256
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /tee/
         FCB     1
start    CLR     nfiles,U        the parameters are checked before any file
         PSHS    X               is made
         CLRB                    B = the paths counted
.check   LBSR    skipsp
         BEQ     .create
         CMPA    #'-             no options: "-?" asks for this line
         LBEQ    .use
         INCB
         CMPB    #MAXFILES
         BHI     .use
.word    LDA     ,X+
         CMPA    #SPACE
         BHI     .word
         LEAX    -1,X
         BRA     .check
.create  PULS    X
.next    LBSR    skipsp
         BEQ     .copy
         PSHS    X
         LDA     #WRITE.
         LDB     #%00011011      read and write for the owner and others
         OS9     I$Create        X moves past the name
         PULS    Y               (PULS leaves C and B alone)
         BCC     .made
         TFR     Y,X
         LBSR    patherr
         LBRA    exitb
.made
         LEAY    outpaths,U
         LDB     nfiles,U
         STA     B,Y
         INC     nfiles,U
         BRA     .next
.copy    LDA     #StdIn
         LEAX    line,U
         LDY     #256
         OS9     I$ReadLn
         BCS     .end
         LDA     #StdOut
         OS9     I$WritLn
         LBCS    exitb
         CLRB                    B = the next file
.file    CMPB    nfiles,U
         BHS     .copy
         PSHS    B,Y             Y = the line's length
         LEAY    outpaths,U
         LDA     B,Y
         LDY     1,S
         OS9     I$WritLn
         PULS    B,Y
         LBCS    exitb
         INCB
         BRA     .file
.end     CMPB    #E$EOF
         LBNE    exitb
         LEAY    outpaths,U
.close   TST     nfiles,U
         LBEQ    exit0
         DEC     nfiles,U
         LDB     nfiles,U
         LDA     B,Y
         OS9     I$Close
         LBCS    exitb
         BRA     .close
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: tee [<path> ...]  (at most 12 paths)"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
