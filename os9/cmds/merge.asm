* merge: copies the files named, one after the other, byte for byte to
* the standard output. A file that cannot be read is named on the standard
* error and the others are still copied; the status is the first error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
inpath   RMB     1
status   RMB     1               the first error, 0 while there is none
pathname RMB     2
buffer   RMB     2048
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /merge/
         FCB     2
start    CLR     status,U
         LBSR    skipsp
         LBEQ    useline
         LBRA    eachpath

* copy: the bytes of inpath to the standard output; C set and B = the
* error when reading or writing fails.
copy     LDA     inpath,U
         LEAX    buffer,U
         LDY     #2048
         OS9     I$Read
         BCS     .end
         LDA     #StdOut
         OS9     I$Write
         BCC     copy
         RTS
.end     CMPB    #E$EOF
         BNE     .bad
         CLRB
         RTS
.bad     ORCC    #$01
         RTS
use      FCC     "Use: merge <path> [<path> ...]"
         FCB     CR,0
         INCLUDE eachpath.inc
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
