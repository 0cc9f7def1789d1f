* list: writes the files named, one after the other, line by line on the
* standard output; with no path, its standard input. A file that cannot
* be read is named on the standard error and the others are still listed;
* the status is the first error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
status   RMB     1               the first error, 0 while there is none
pathname RMB     2               where the path being listed is named
line     RMB     256
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /list/
         FCB     2
start    CLR     status,U
         LBSR    skipsp
         LBNE    eachpath
         CLR     inpath,U        no path: the standard input
         BSR     copy
         LBCS    exitb
         LBRA    exit0

* copy: the lines of inpath to the standard output; C set and B = the
* error when reading or writing fails.
copy     LDA     inpath,U
         LEAX    line,U
         LDY     #256
         OS9     I$ReadLn
         BCS     .end
         LDA     #StdOut
         OS9     I$WritLn
         BCC     copy
         RTS
.end     CMPB    #E$EOF
         BNE     .bad
         CLRB
         RTS
.bad     ORCC    #$01
         RTS
use      FCC     "Use: list [<path> ...]"
         FCB     CR
         FCC     "  with no path: the standard input"
         FCB     CR,0
         INCLUDE eachpath.inc
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
