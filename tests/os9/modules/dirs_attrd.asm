* dirs_attrd: clears the "d" attribute of a directory, as "attr dir -d"
* does: reads FD.ATT with I$GetStt SS.FD and writes it back with
* I$SetStt SS.FD.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
pathnum  RMB     1
fd       RMB     1
line     RMB     10
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_attrd/
start    LDA     #DIR.+UPDAT.
         OS9     I$Open
         LBCS    failed
         STA     pathnum,U
         LEAX    fd,U
         LDY     #1
         LDB     #SS.FD
         OS9     I$GetStt
         LBCS    failed
         LDB     fd,U
         ANDB    #$7F
         STB     fd,U
         LEAX    fd,U
         LDY     #1
         LDA     pathnum,U
         LDB     #SS.FD
         OS9     I$SetStt
         LBCS    failed
         OS9     I$Close
         CLRB
         OS9     F$Exit

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
