* dirs_time: prints the F$Time packet (year since 1900, month, day, hour,
* minute, second) in hexadecimal.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
packet   RMB     6
line     RMB     20
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_time/
start    LEAX    packet,U
         OS9     F$Time
         LBCS    failed
         LEAY    line,U
         LEAX    packet,U
         LDB     #6
         LBSR    addbytes
         LBSR    putline
         CLRB
         OS9     F$Exit

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
