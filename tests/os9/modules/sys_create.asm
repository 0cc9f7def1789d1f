* sys_create: the first parameter character says how, the rest is a path.
*   o  I$Open for writing; when that fails, I$Create with the same X (as
*      an editor makes a new file)
*   r  I$Create; when the file exists, I$Delete and I$Create again, all
*      with the same X (as copy replaces a file)
* Then writes "made" and a CR and closes the path.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
line     RMB     48
         RMB     200             stack
size     EQU     .
name     FCS     /sys_create/
begin    LDA     ,X+
         LEAX    1,X             past the space
         CMPA    #'r
         BEQ     .replace
         LDA     #WRITE.
         OS9     I$Open
         BCC     .write
         LDA     #WRITE.
         LDB     #$1B
         OS9     I$Create
         BCS     .fail
         BRA     .write
.replace LDA     #WRITE.
         LDB     #$1B
         OS9     I$Create
         BCC     .write
         CMPB    #E$CEF
         BNE     .fail
         PSHS    X
         OS9     I$Delete
         PULS    X
         BCS     .fail
         LDA     #WRITE.
         LDB     #$1B
         OS9     I$Create
         BCS     .fail
.write   LEAX    made,PCR
         LDY     #5
         OS9     I$WritLn
         BCS     .fail
         OS9     I$Close
         CLRB
         OS9     F$Exit
.fail    OS9     F$PErr
         OS9     F$Exit
made     FCC     "made"
         FCB     C$CR
         INCLUDE kernel.inc
         EMOD
eom      EQU     *
