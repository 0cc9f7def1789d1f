* dirs_fd: prints the first 16 bytes of a file's or directory's file
* descriptor (I$GetStt SS.FD) in hexadecimal.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
argument RMB     2
fd       RMB     16
line     RMB     40
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_fd/
start    STX     argument,U
         LDA     #READ.
         OS9     I$Open
         BCC     .opened
         CMPB    #E$FNA          a directory
         LBNE    failed
         LDX     argument,U
         LDA     #DIR.+READ.
         OS9     I$Open
         LBCS    failed
.opened  LEAX    fd,U
         LDY     #16
         LDB     #SS.FD
         OS9     I$GetStt
         LBCS    failed
         OS9     I$Close
         LEAY    line,U
         LEAX    fd,U
         LDB     #16
         LBSR    addbytes
         LBSR    putline
         LBCS    failed
         CLRB
         OS9     F$Exit

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
