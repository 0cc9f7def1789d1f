* kernel_ids: its own id, then two children at once (kernel_idkid, which
* ends with its own id as its status): each fork's id is new, and each
* F$Wait gives the id of the child whose status it gives.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /kernel_ids/
begin    OS9     F$ID
         LEAX    own,PCR
         LBSR    say
         LEAX    kid,PCR
         LBSR    start
         BCS     failed
         LEAX    forked,PCR
         LBSR    say
         LEAX    kid,PCR
         LBSR    start
         BCS     failed
         LEAX    forked,PCR
         LBSR    say
         BSR     collect
         BSR     collect
         OS9     F$Wait          none left
         LEAX    nomore,PCR
         TFR     B,A
         LBSR    say
         CLRB
failed   OS9     F$Exit

* collect: F$Wait, then whether the id and the status agree.
collect  OS9     F$Wait
         BCS     failed
         PSHS    B
         CMPA    ,S+
         BNE     .wrong
         LEAX    agree,PCR
         LBRA    say
.wrong   LEAX    differ,PCR
         LBRA    say

own      FCC     /own id /
         FCB     0
forked   FCC     /forked /
         FCB     0
agree    FCC     /waited for its child /
         FCB     0
differ   FCC     /wrong id /
         FCB     0
nomore   FCC     /no more children: error /
         FCB     0
kid      FCC     /kernel_idkid/
         FCB     C$CR

         INCLUDE kernel.inc
         EMOD
eom      EQU     *
