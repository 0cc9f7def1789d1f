* kernel_attach: I$Attach finds the devices the runner knows, by name with
* or without its slash, and gives U for I$Detach; others give error 221.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_attach/
begin    LEAX    term,PCR
         BSR     attach
         LEAX    dd,PCR
         BSR     attach
         LEAX    nosuch,PCR
         BSR     attach
         LEAX    part,PCR
         BSR     attach
         CLRB
         OS9     F$Exit

* attach: attaches and detaches the device named at X and says how it went.
attach   PSHS    X
         LDA     #READ.
         OS9     I$Attach
         BCS     .failed
         TFR     X,D
         SUBD    ,S
         PSHS    U
         OS9     I$Detach
         PULS    U
         BCS     .failed
         TFR     B,A             the length of the name taken
         LEAX    attached,PCR
         LBSR    say
         PULS    X,PC
.failed  TFR     B,A
         LEAX    refused,PCR
         LBSR    say
         PULS    X,PC

term     FCC     "/term"
         FCB     C$CR
dd       FCC     /dd  /
         FCB     C$CR
nosuch   FCC     "/nosuch"
         FCB     C$CR
part     FCC     "/d"            only the start of /dd
         FCB     C$CR
attached FCC     /attached and detached, name bytes /
         FCB     0
refused  FCC     /refused: error /
         FCB     0

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
