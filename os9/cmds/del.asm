* del: deletes the files named; with -x they are taken from the execution
* directory.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
exec     RMB     1               nonzero with -x
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /del/
         FCB     1
start    CLR     exec,U
         LBSR    skipsp
         BEQ     .use
         LBSR    option
         BEQ     .file
         CMPA    #'x
         BNE     .use
         INC     exec,U
         LBSR    skipsp
         BEQ     .use
.file    TST     exec,U
         BNE     .exec
         OS9     I$Delete        X moves past the name
         BRA     .done
.exec    LDA     #EXEC.
         OS9     I$DeletX
.done    LBCS    exitb
         LBSR    skipsp
         BNE     .file
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: del [-x] <path> [<path> ...]"
         FCB     CR
         FCC     "  -x  the paths are in the execution directory"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
