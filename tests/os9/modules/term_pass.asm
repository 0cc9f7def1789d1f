* term_pass: a password prompt. Turns PD.EKO off with I$SetStt SS.Opt on
* path 0 (showing the echo byte it found), prompts "password: " and reads a
* line, then shows its length. Then by the first parameter character:
*   x  ends with F$Exit 0, echo still off
*   i  ends with an invalid instruction, echo still off
*   r  turns echo back on, prompts "again: ", reads a line and ends
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
way      RMB     1
area     RMB     32
line     RMB     80
         RMB     200           stack
size     EQU     .
name     FCS     /term_pass/

start    LDA     ,X
         STA     way,U
         LEAX    area,U
         CLRA
         LDB     #SS.Opt
         OS9     I$GetStt
         LBCS    failed
         LEAX    ekotext,PCR
         LBSR    puts
         LDA     area+PD.EKO-PD.OPT,U
         LBSR    hexbyte
         LBSR    newline
         CLR     area+PD.EKO-PD.OPT,U
         BSR     setopt
         LEAX    prompt,PCR
         BSR     getline
         LDA     way,U
         CMPA    #'i
         BNE     notinv
         FCB     $1F,$81       TFR A,X: an invalid register pair
notinv   CMPA    #'r
         BNE     leave
         LDA     #1
         STA     area+PD.EKO-PD.OPT,U
         BSR     setopt
         LEAX    again,PCR
         BSR     getline
leave    CLRB
         OS9     F$Exit
failed   LBSR    puterr
         LBSR    newline
         OS9     F$Exit

setopt   LEAX    area,U
         CLRA
         LDB     #SS.Opt
         OS9     I$SetStt
         BCS     failed
         RTS

* getline: prompts with the text at X, reads a line, shows its length.
getline  LBSR    puts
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
         RTS

ekotext  FCC     /echo /
         FCB     0
prompt   FCC     /password: /
         FCB     0
again    FCC     /again: /
         FCB     0
lentext  FCC     /length /
         FCB     0

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
