* load: loads the modules of each file named into the run's module
* directory, where every process of the run finds them (link, mdir, a
* command name). A name without a "/" is looked for in the execution
* directory, as OS-9's load does.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /load/
         FCB     1
start    LBSR    skipsp
         BEQ     .use
         LBSR    option
         BNE     .use            no options but -? for help
.file    PSHS    X,U
         CLRA                    any type and language
         OS9     F$Load
         PULS    Y,U
         BCS     .fail
         LBSR    skipsp
         BNE     .file
         LBRA    exit0
.fail    TFR     Y,X
         LEAY    me,PCR
         LBRA    pathfail
.use     LEAX    use,PCR
         LBRA    usage
me       FCC     "load"
         FCB     0
use      FCC     "Use: load <path> [<path> ...]"
         FCB     CR
         FCC     "  loads the modules of each file into the module directory"
         FCB     CR,0
         INCLUDE pathfail.inc
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
