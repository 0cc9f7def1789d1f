* term_stat: waits for one line on standard input (so that a test can set
* the terminal up first), then reports for paths 0, 1 and 2 what the status
* calls say, one line per path:
*   p<n> <SS.Opt area, 32 bytes in hex> <SS.DevNm, 4 bytes> <SS.ScSiz X Y>
* A call that fails shows e and its error code instead.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
area     RMB     32
line     RMB     80
         RMB     200           stack
size     EQU     .
name     FCS     /term_stat/

start    LEAX    line,U
         LDY     #80
         CLRA
         OS9     I$ReadLn
         CLR     path,U
report   LEAX    ptext,PCR
         LBSR    puts
         LDA     path,U
         ADDA    #'0
         LBSR    hexdigit1
* SS.Opt
         LEAX    area,U
         LDA     path,U
         LDB     #SS.Opt
         OS9     I$GetStt
         BCS     opterr
         LDB     #32
         LBSR    hexbytes
         BRA     devname
opterr   LBSR    puterr
* SS.DevNm
devname  LBSR    space
         LEAX    area,U
         LDD     #0
         STD     ,X
         STD     2,X
         LDA     path,U
         LDB     #SS.DevNm
         OS9     I$GetStt
         BCS     nameerr
         LDB     #4
         LBSR    hexbytes
         BRA     scsize
nameerr  LBSR    puterr
* SS.ScSiz
scsize   LBSR    space
         LDA     path,U
         LDB     #SS.ScSiz
         LDX     #$EEEE
         LDY     #$EEEE
         OS9     I$GetStt
         BCS     sizeerr
         TFR     X,D
         LBSR    hexword
         LBSR    space
         TFR     Y,D
         LBSR    hexword
         BRA     endline
sizeerr  LBSR    puterr
endline  LBSR    newline
         INC     path,U
         LDA     path,U
         CMPA    #3
         LBLO    report
         CLRB
         OS9     F$Exit

* hexdigit1: the character in A, then a blank.
hexdigit1 PSHS   D,X,Y
         LDB     #' 
         PSHS    D
         TFR     S,X
         LDY     #2
         LDA     #StdOut
         OS9     I$Write
         LEAS    2,S
         PULS    D,X,Y,PC
space    PSHS    X
         LEAX    blank,PCR
         LBSR    puts
         PULS    X,PC
blank    FCC     / /
         FCB     0
ptext    FCC     /p/
         FCB     0

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
