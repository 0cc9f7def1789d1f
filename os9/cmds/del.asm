* del: deletes the files named; with -x they are taken from the execution
* directory. A file that cannot be deleted is named on the standard error
* and the others are still deleted; the status is the first error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
exec     RMB     1               nonzero with -x
status   RMB     1               the first error, 0 while there is none
pathname RMB     2
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /del/
         FCB     2
start    CLR     exec,U
         CLR     status,U
         LBSR    skipsp
         BEQ     .use
         LBSR    option
         BEQ     .file
         CMPA    #'x
         BNE     .use
         INC     exec,U
         LBSR    skipsp
         BEQ     .use
.file    STX     pathname,U
         TST     exec,U
         BNE     .exec
         OS9     I$Delete        X moves past the name
         BRA     .done
.exec    LDA     #EXEC.
         OS9     I$DeletX
.done    BCC     .next
         LDX     pathname,U
         LBSR    patherr
         TST     status,U
         BNE     .skip
         STB     status,U
.skip    LBSR    skipword
.next    LBSR    skipsp
         BNE     .file
         LDB     status,U
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: del [-x] <path> [<path> ...]"
         FCB     CR
         FCC     "  -x  the paths are in the execution directory"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
