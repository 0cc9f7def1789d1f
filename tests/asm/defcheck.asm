* defcheck: asks os9run for answers whose codes os9defs.inc names, and
* exits with the number of the first check that fails (0: all passed,
* after "DEFS OK" on standard output). Run in a folder holding "data", a
* readable file of one line.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
options  RMB     32              an option section from I$GetStt SS.Opt
line     RMB     80
path     RMB     1
size     EQU     .
name     FCS     /defcheck/

start    LDB     #1              1: opening a missing file gives E$PNNF
         PSHS    B
         LEAX    missing,PCR
         LDA     #READ.
         OS9     I$Open
         LBCC    fail
         CMPB    #E$PNNF
         LBNE    fail

         INC     ,S              2: a file's option section: DT.RBF, and
         LEAX    data,PCR        its attributes have the owner's READ.
         LDA     #READ.
         OS9     I$Open
         LBCS    fail
         STA     path,U
         LEAX    options,U
         LDB     #SS.Opt
         OS9     I$GetStt
         LBCS    fail
         LDA     PD.DTP-PD.OPT,X
         CMPA    #DT.RBF
         LBNE    fail
         LDA     PD.ATT-PD.OPT,X
         BITA    #READ.
         LBEQ    fail

         INC     ,S              3: reading past the line gives E$EOF
         LDA     path,U
         LEAX    line,U
         LDY     #80
         OS9     I$ReadLn
         LBCS    fail
         LDA     path,U
         OS9     I$ReadLn
         LBCC    fail
         CMPB    #E$EOF
         LBNE    fail
         LDA     path,U
         OS9     I$Close
         LBCS    fail

         INC     ,S              4: standard input is a terminal path whose
         LDA     #StdIn          end of record is C$CR
         LEAX    options,U
         LDB     #SS.Opt
         OS9     I$GetStt
         LBCS    fail
         LDA     PD.DTP-PD.OPT,X
         CMPA    #DT.SCF
         LBNE    fail
         LDA     PD.EOR-PD.OPT,X
         CMPA    #C$CR
         LBNE    fail

         INC     ,S              5: an unknown status code gives E$UnkSvc
         LDA     #StdIn
         LDB     #SS.WTrk
         OS9     I$GetStt
         LBCC    fail
         CMPB    #E$UnkSvc
         LBNE    fail

         INC     ,S              6: the message on standard output
         LEAX    passed,PCR
         LDY     #80
         LDA     #StdOut
         OS9     I$WritLn
         LBCS    fail
         CLR     ,S
fail     PULS    B
         OS9     F$Exit

missing  FCC     /nothere/
         FCB     C$CR
data     FCC     /data/
         FCB     C$CR
passed   FCC     /DEFS OK/
         FCB     C$CR
         EMOD
eom      EQU     *
