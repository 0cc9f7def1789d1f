* sys_options: with the parameter "c" (the child) it sets PD.PAG to $21 on
* paths 0 and 1 with I$SetStt SS.Opt and ends. Otherwise it forks itself
* as the child, waits for it, and shows PD.PAG of paths 0 and 1 as it
* reads them then: what a child sets on an inherited path, its parent sees.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
area     RMB     32
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_options/
begin    LDA     ,X
         CMPA    #'c
         BNE     .parent
         CLRA
         BSR     .set
         LDA     #1
         BSR     .set
         CLRB
         OS9     F$Exit
.set     PSHS    A
         LEAX    area,U
         LDB     #SS.Opt
         OS9     I$GetStt
         LDA     #$21
         STA     area+PD.PAG-PD.OPT,U
         PULS    A
         LEAX    area,U
         LDB     #SS.Opt
         OS9     I$SetStt
         RTS
.parent  LEAX    myname,PCR
         PSHS    U
         LEAU    child,PCR
         LDY     #2
         LDA     #Prgrm+Objct
         CLRB
         OS9     F$Fork
         PULS    U
         BCS     .fail
         OS9     F$Wait
         CLRA
         BSR     .show
         LDA     #1
         BSR     .show
         CLRB
         OS9     F$Exit
.show    PSHS    A
         LEAX    area,U
         LDB     #SS.Opt
         OS9     I$GetStt
         LDA     area+PD.PAG-PD.OPT,U
         LEAX    pagtext,PCR
         LBSR    say
         PULS    A,PC
.fail    OS9     F$PErr
         OS9     F$Exit
myname   FCC     "sys_options"
         FCB     C$CR
child    FCC     "c"
         FCB     C$CR
pagtext  FCC     "pag "
         FCB     0
         INCLUDE kernel.inc
         EMOD
eom      EQU     *
