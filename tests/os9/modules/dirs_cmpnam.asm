* dirs_cmpnam: compares two names with F$CmpNam, the first by its length
* (from F$PrsNam), the second ending with a bit-7 character, and prints
* "same" or "differ".
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
length   RMB     1
first    RMB     2
second   RMB     40
line     RMB     10
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_cmpnam/
start    OS9     F$PrsNam
         LBCS    failed
         STX     first,U
         STB     length,U
         TFR     Y,X
         LBSR    skipsp
         LEAY    second,U
.copy    LDA     ,X+
         CMPA    #C$SPAC
         BEQ     .end
         CMPA    #C$CR
         BEQ     .end
         STA     ,Y+
         BRA     .copy
.end     LDA     -1,Y
         ORA     #$80
         STA     -1,Y
         LDX     first,U
         LDB     length,U
         LEAY    second,U
         OS9     F$CmpNam
         LEAX    same,PCR
         BCC     .say
         LEAX    differ,PCR
.say     LEAY    line,U
         LBSR    addstr
         LBSR    putline
         CLRB
         OS9     F$Exit
same     FCC     /same/
         FCB     0
differ   FCC     /differ/
         FCB     0

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
