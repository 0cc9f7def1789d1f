********************************************************************
* hi - says hi, then counts a byte of its data area down to zero
*
* Written as the OS-9 source trees write commands; assemble with
*   tavo-asm -f os9 --pragma condundefzero,nosymbolcase,pcaspcr,noforwardrefmax

         nam     hi
         ttl     say hi

         ifp1
         use     tdefs.d
         endc
         use     tdefs.d

Rev      equ     1
tylg     set     Prgrm+Objct
atrv     set     ReEnt!Rev

         mod     eom,name,tylg,atrv,Start,size
         org     0
count    rmb     1
size     equ     .

name     fcs     /hi/

Start    leax    Msg,pcr          forward: 8 bits once Msg is known
         ldy     #MsgLen
         lda     #stdout          StdOut in the definitions
         os9     I$WritLn
         bcs     Err@
         lda     #^$FE            1
         sta     count,u          a symbol worth 0: no offset
loop@    dec     count,u
         bne     loop@
         clrb
Err@     os9     F$Exit

Msg      fcc     /hi/
         fcb     C$CR
MsgLen   equ     *-Msg
         leax    Msg,pc           ,pc is ,pcr: back to Msg
         emod
eom      equ     *
         end
