* shell_echo: writes its parameter string as one line on standard output,
* the shell tests' stand-in for echo.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     64
size     EQU     .
name     FCS     /shell_echo/
start    LDY     #256
         LDA     #StdOut
         OS9     I$WritLn
         BCS     failed
         CLRB
failed   OS9     F$Exit
         EMOD
eom      EQU     *
