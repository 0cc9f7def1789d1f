* Echoes every received byte. The end of input reads as $FF: the first
* $FF is echoed, then three more received bytes, then the program halts.

ACIADAT  EQU     ACIA+1
RDRF     EQU     %00000001
TDRE     EQU     %00000010

         ORG     $0100
START    LDS     #$8000
ECHO     BSR     GETCH
         BSR     PUTCH
         CMPA    #$FF
         BNE     ECHO
         LDX     #3
MORE     BSR     GETCH
         BSR     PUTCH
         LEAX    -1,X
         BNE     MORE
         JMP     HALT

* Waits for a received byte and returns it in A.
GETCH    LDA     ACIA
         BITA    #RDRF
         BEQ     GETCH
         LDA     ACIADAT
         RTS

PUTCH    LDB     ACIA
         BITB    #TDRE
         BEQ     PUTCH
         STA     ACIADAT
         RTS

         ORG     $0200
HALT     FCB     $1F,$81

         END     START
