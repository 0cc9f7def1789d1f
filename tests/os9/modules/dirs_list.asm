* dirs_list: lists a directory (default ".") one name a line, from its
* 32-byte entries. With -e each line also has, from the entry's file
* descriptor (I$GetStt SS.FDInf on the directory path), the attributes,
* the size, the date modified and the link count in hexadecimal.
         INCLUDE os9defs.inc
SS.FDInf EQU     $20
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
pathnum  RMB     1
extended RMB     1
linepos  RMB     2
entry    RMB     DIR.SZ
fd       RMB     16
line     RMB     100
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_list/
start    CLR     extended,U
         LBSR    skipsp
         CMPA    #'-
         BNE     .open
         LDA     1,X
         CMPA    #'e
         LBNE    failed
         INC     extended,U
         LEAX    2,X
         LBSR    skipsp
.open    CMPA    #C$CR
         BNE     .named
         LEAX    dot,PCR
.named   LDA     #DIR.+READ.
         OS9     I$Open
         LBCS    failed
         STA     pathnum,U
.next    LEAX    entry,U
         LDY     #DIR.SZ
         LDA     pathnum,U
         OS9     I$Read
         BCS     .end
         TST     entry,U
         BEQ     .next           a deleted entry
         LEAY    line,U
         LEAX    entry,U
         LBSR    addname
         TST     extended,U
         BEQ     .put
         LDA     #C$SPAC
         STA     ,Y+
         STY     linepos,U
         LDA     entry+DIR.FD,U  Y: sector bits 23-16, then the length
         LDB     #16
         TFR     D,Y
         LEAX    fd,U
         PSHS    U
         LDD     entry+DIR.FD+1,U
         PSHS    D
         LDA     pathnum,U
         LDB     #SS.FDInf
         PULS    U               U: sector bits 15-0
         OS9     I$GetStt
         PULS    U
         LBCS    failed
         LDY     linepos,U
         LDA     fd+FD.ATT,U
         LBSR    addhex
         LDA     #C$SPAC
         STA     ,Y+
         LEAX    fd+FD.SIZ,U
         LDB     #4
         LBSR    addbytes
         LDA     #C$SPAC
         STA     ,Y+
         LEAX    fd+FD.DAT,U
         LDB     #5
         LBSR    addbytes
         LDA     #C$SPAC
         STA     ,Y+
         LDA     fd+FD.LNK,U
         LBSR    addhex
.put     LBSR    putline
         LBCS    failed
         BRA     .next
.end     CMPB    #E$EOF
         LBNE    failed
         LDA     pathnum,U
         OS9     I$Close
         CLRB
         OS9     F$Exit
dot      FCC     /./
         FCB     C$CR

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
