* params: writes its parameter string (up to and including its CR) on
* standard output, then exits with status 0. The smallest command there is,
* and the harness's own check that a module reaches os9run and back.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     16
size     EQU     .
name     FCS     /params/
start    LDY     #256          at most one parameter area
         LDA     #StdOut
         OS9     I$WritLn      X = the parameters, ending with CR
         BCS     failed
         CLRB
failed   OS9     F$Exit
         EMOD
eom      EQU     *
