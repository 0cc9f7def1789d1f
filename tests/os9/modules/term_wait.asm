* term_wait: output waiting before F$Sleep and F$Wait. With the parameter
* s it writes "sleeping" without a line end and sleeps for ten minutes;
* with w it forks term_ask, writes "waiting" without a line end, waits for
* the child and writes "done".
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     200           stack
size     EQU     .
name     FCS     /term_wait/

start    LDA     ,X
         CMPA    #'s
         BNE     wait
         LEAX    sleeping,PCR
         LBSR    puts
         LDX     #60000
         OS9     F$Sleep
         BRA     leave
wait     PSHS    U
         LEAU    noparams,PCR
         LEAX    child,PCR
         LDY     #1
         LDA     #Prgrm+Objct
         CLRB
         OS9     F$Fork
         PULS    U
         BCS     failed
         LEAX    waiting,PCR
         LBSR    puts
         OS9     F$Wait
         LEAX    done,PCR
         LBSR    puts
         LBSR    newline
leave    CLRB
failed   OS9     F$Exit

sleeping FCC     /sleeping/
         FCB     0
waiting  FCC     /waiting/
         FCB     0
done     FCC     /done/
         FCB     0
child    FCC     /term_ask/
noparams FCB     $0D

         INCLUDE term_print.inc
         EMOD
eom      EQU     *
