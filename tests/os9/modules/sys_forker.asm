* sys_forker: forks the module named after a page count ("40 sys_mem"),
* asking for that many pages of data area (two hexadecimal digits) in B;
* shows the fork's error or the child's status.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
pages    RMB     1
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_forker/
begin    LBSR    hexin
         STA     pages,U
         LEAX    3,X             past the digits and the space
         LDB     pages,U
         PSHS    U
         LEAU    nothing,PCR
         LDY     #1
         LDA     #Prgrm+Objct
         OS9     F$Fork
         PULS    U
         BCC     .wait
         TFR     B,A
         LEAX    forkerr,PCR
         LBSR    say
         CLRB
         OS9     F$Exit
.wait    OS9     F$Wait
         TFR     B,A
         LEAX    status,PCR
         LBSR    say
         CLRB
         OS9     F$Exit

* hexin: the two hexadecimal digits at X as A.
hexin    BSR     .digit
         LSLA
         LSLA
         LSLA
         LSLA
         PSHS    A
         LDA     1,X
         BSR     .conv
         ORA     ,S+
         RTS
.digit   LDA     ,X
.conv    SUBA    #'0
         CMPA    #9
         BLS     .done
         SUBA    #'a-'0-10
.done    RTS

forkerr  FCC     "fork error "
         FCB     0
status   FCC     "child status "
         FCB     0
         INCLUDE kernel.inc
         EMOD
eom      EQU     *
