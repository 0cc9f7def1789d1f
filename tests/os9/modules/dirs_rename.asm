* dirs_rename: renames a file of the data directory as an OS-9 rename
* does: the file's option area gives the position of its entry in its
* directory (PD.DCP); the directory, opened for update, gets the new
* name's bytes written there, the last with bit 7 set.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
pathnum  RMB     1
length   RMB     1
oldname  RMB     2
newname  RMB     2
options  RMB     32
newbytes RMB     32
line     RMB     10
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_rename/
start    STX     oldname,U
         LDA     #READ.
         OS9     I$Open
         BCC     .opened
         CMPB    #E$FNA          a directory
         LBNE    failed
         LDX     oldname,U
         LDA     #DIR.+READ.
         OS9     I$Open
         LBCS    failed
.opened  STX     newname,U       past the old name and its spaces
         STA     pathnum,U
         LEAX    options,U
         LDB     #SS.Opt
         OS9     I$GetStt
         LBCS    failed
         OS9     I$Close
         LDX     newname,U
         OS9     F$PrsNam        X: the name, B: its length
         LBCS    failed
         STB     length,U
         LEAY    newbytes,U
.copy    LDA     ,X+
         STA     ,Y+
         DECB
         BNE     .copy
         LDA     -1,Y
         ORA     #$80
         STA     -1,Y
         LEAX    dot,PCR
         LDA     #DIR.+UPDAT.
         OS9     I$Open
         LBCS    failed
         STA     pathnum,U
         LDX     options+PD.DCP-PD.OPT,U
         LDY     options+PD.DCP-PD.OPT+2,U
         PSHS    U
         TFR     Y,U
         OS9     I$Seek
         PULS    U
         LBCS    failed
         LEAX    newbytes,U
         CLRA
         LDB     length,U
         TFR     D,Y
         LDA     pathnum,U
         OS9     I$Write
         LBCS    failed
         OS9     I$Close
         LBCS    failed
         CLRB
         OS9     F$Exit
dot      FCC     /./
         FCB     C$CR

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
