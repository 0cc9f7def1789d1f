* dirs_deldir: deletes a directory as deldir does. I$Delete is refused
* while the directory has its "d" attribute (the refusal goes to standard
* error); a child process (dirs_attrd) clears it, then I$Delete again.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
argument RMB     2
line     RMB     10
         RMB     200             stack
size     EQU     .
name     FCS     /dirs_deldir/
start    STX     argument,U
         OS9     I$Delete
         BCC     .gone
         OS9     F$PErr
         LEAX    attrd,PCR
         LDY     #100
         LDA     #Prgrm+Objct
         CLRB
         PSHS    U
         LDU     argument,U      the child's parameters: the directory
         OS9     F$Fork
         PULS    U
         LBCS    failed
         OS9     F$Wait
         LBCS    failed
         TSTB
         LBNE    failed
         LDX     argument,U
         OS9     I$Delete
         LBCS    failed
.gone    CLRB
         OS9     F$Exit
attrd    FCC     /dirs_attrd/
         FCB     C$CR

         INCLUDE dirs.inc
         EMOD
eom      EQU     *
