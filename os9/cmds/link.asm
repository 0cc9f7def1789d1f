* link: one link more to each module named in the run's module directory,
* so that it stays there after the processes that use it end.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /link/
         FCB     1
start    LBSR    skipsp
         BEQ     .use
         LBSR    option
         BNE     .use
.module  PSHS    X,U
         CLRA                    any type and language
         OS9     F$Link
         PULS    Y,U
         BCS     .fail
         LBSR    skipsp
         BNE     .module
         LBRA    exit0
.fail    TFR     Y,X
         LEAY    me,PCR
         LBRA    pathfail
.use     LEAX    use,PCR
         LBRA    usage
me       FCC     "link"
         FCB     0
use      FCC     "Use: link <module> [<module> ...]"
         FCB     CR
         FCC     "  one link more to each module in the module directory"
         FCB     CR,0
         INCLUDE pathfail.inc
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
