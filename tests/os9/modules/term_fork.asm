* term_fork: a parent on the terminal. Parameters: a flag, the child's
* module name and the child's parameters, e.g. "e term_pass x". With the
* flag e the parent turns echo off first. It forks the child, waits for it
* and shows "waited" and the child's status, then prompts "parent: ",
* reads a line, shows its length and ends.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
params   RMB     2
area     RMB     32
line     RMB     80
         RMB     200           stack
size     EQU     .
name     FCS     /term_fork/

start    STX     params,U
         LDA     ,X
         CMPA    #'i
         BNE     echo
         LEAX    ignore,PCR
         OS9     F$Icpt
         BRA     fork
echo     CMPA    #'e
         BNE     fork
         LEAX    area,U
         CLRA
         LDB     #SS.Opt
         OS9     I$GetStt
         CLR     area+PD.EKO-PD.OPT,U
         LEAX    area,U
         CLRA
         LDB     #SS.Opt
         OS9     I$SetStt
* The child's name starts after the flag and its blank; its parameters
* after the blank that ends the name.
fork     LDX     params,U
         LEAX    2,X
         TFR     X,Y
skip     LDA     ,Y
         CMPA    #$0D
         BEQ     named
         LEAY    1,Y
         CMPA    #' 
         BNE     skip
named    PSHS    U
         TFR     Y,U
         LDY     #80
         LDA     #Prgrm+Objct
         CLRB
         OS9     F$Fork
         PULS    U
         BCS     failed
         OS9     F$Wait
         LEAX    waited,PCR
         LBSR    puts
         TFR     B,A
         LBSR    hexbyte
         LBSR    newline
         LEAX    prompt,PCR
         LBSR    puts
         LEAX    line,U
         LDY     #80
         CLRA
         OS9     I$ReadLn
         BCS     failed
         LEAX    lentext,PCR
         LBSR    puts
         TFR     Y,D
         TFR     B,A
         LBSR    hexbyte
         LBSR    newline
         CLRB
         OS9     F$Exit
failed   LBSR    puterr
         LBSR    newline
         OS9     F$Exit

ignore   RTI

waited   FCC     /waited /
         FCB     0
prompt   FCC     /parent: /
         FCB     0
lentext  FCC     /length /
         FCB     0

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
