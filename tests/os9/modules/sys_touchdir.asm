* sys_touchdir: opens the directory named for writing (WRITE. with the
* directory bit, as touch opens one) and closes it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
         RMB     200             stack
size     EQU     .
name     FCS     /sys_touchdir/
begin    LDA     #WRITE.+DIR.
         OS9     I$Open
         BCS     .fail
         OS9     I$Close
         CLRB
.fail    OS9     F$Exit
         EMOD
eom      EQU     *
