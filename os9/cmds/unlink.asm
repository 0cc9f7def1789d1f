* unlink: one link less to each module named in the run's module
* directory; a module without links leaves it. The module is found by a
* link of its own, which goes again with the one asked for.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /unlink/
         FCB     1
start    LBSR    skipsp
         BEQ     .use
         LBSR    option
         BNE     .use
.module  PSHS    X,U
         CLRA                    any type and language
         OS9     F$Link
         BCS     .fail
         OS9     F$UnLink        the link just made
         OS9     F$UnLink        and the one asked for
         PULS    Y,U
         LBSR    skipsp
         BNE     .module
         LBRA    exit0
.fail    PULS    Y,U
         TFR     Y,X
         LEAY    me,PCR
         LBRA    pathfail
.use     LEAX    use,PCR
         LBRA    usage
me       FCC     "unlink"
         FCB     0
use      FCC     "Use: unlink <module> [<module> ...]"
         FCB     CR
         FCC     "  one link less to each module; at none it leaves the directory"
         FCB     CR,0
         INCLUDE pathfail.inc
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
