* sys_mem: shows its data area (F$Mem with D = 0), grows it by $1000,
* asks for more than there is, shrinks it to one page, and shows each
* result: the size in D and the upper bound in Y, or the error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_mem/
begin    LDD     #0
         BSR     ask
         ADDD    #$1000
         BSR     ask
         LDD     #$FF00
         BSR     ask
         LDD     #$0100
         BSR     ask
         CLRB
         OS9     F$Exit

* ask: F$Mem with D; shows "size" and "top", or "error". D = the size.
ask      OS9     F$Mem
         BCS     .error
         LEAX    sizetext,PCR
         LBSR    sayword
         PSHS    D
         TFR     Y,D
         LEAX    toptext,PCR
         LBSR    sayword
         PULS    D,PC
.error   TFR     B,A
         LEAX    errtext,PCR
         LBSR    say
         RTS

sizetext FCC     "size "
         FCB     0
toptext  FCC     "top "
         FCB     0
errtext  FCC     "error "
         FCB     0
         INCLUDE kernel.inc
         INCLUDE sys.inc
         EMOD
eom      EQU     *
