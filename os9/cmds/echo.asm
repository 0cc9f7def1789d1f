* echo: writes its parameters, as they were given, as one line on the
* standard output.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /echo/
         FCB     1               edition
start    TFR     D,Y             X = the parameters, D their length with the CR
         LDA     #StdOut
         OS9     I$WritLn
         LBCS    exitb
         LBRA    exit0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
