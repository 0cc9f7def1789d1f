* sys_names: reads the entries of the data directory and parses each name
* with F$PrsNam, as pwd and dsave do: shows the length F$PrsNam gives and
* the name up to there, one entry a line.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
pathnum  RMB     1
entry    RMB     32
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_names/
begin    LEAX    here,PCR
         LDA     #READ.+DIR.
         OS9     I$Open
         BCS     .fail
         STA     pathnum,U
.next    LEAX    entry,U
         LDY     #32
         LDA     pathnum,U
         OS9     I$Read
         BCS     .end
         TST     entry,U
         BEQ     .next           a free entry
         LEAX    entry,U
         OS9     F$PrsNam
         BCS     .fail
         LEAY    line,U
         TFR     B,A
         LBSR    addhex
         LDA     #C$SPAC
         STA     ,Y+
.copy    LDA     ,X+
         ANDA    #$7F
         STA     ,Y+
         DECB
         BNE     .copy
         LBSR    putline
         BRA     .next
.end     CMPB    #E$EOF
         BNE     .fail
         CLRB
         OS9     F$Exit
.fail    OS9     F$PErr
         OS9     F$Exit
here     FCC     "."
         FCB     C$CR
         INCLUDE kernel.inc
         EMOD
eom      EQU     *
