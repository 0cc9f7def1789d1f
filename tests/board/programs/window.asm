* Stores into the other board build's port window (OTHER), which is plain
* RAM on this board, reads both bytes back and prints them here. Were
* OTHER a port, the data store would be transmitted and the control
* store ($57, bits 1 and 0 set) would master-reset it.

ACIADAT  EQU     ACIA+1
TDRE     EQU     %00000010

         ORG     $0100
START    LDS     #$8000
         LDA     #'R
         STA     OTHER+1
         LDA     #'W
         STA     OTHER
         LDA     OTHER+1
         BSR     PUTCH
         LDA     OTHER
         BSR     PUTCH
         JMP     HALT

PUTCH    LDB     ACIA
         BITB    #TDRE
         BEQ     PUTCH
         STA     ACIADAT
         RTS

         ORG     $0200
HALT     FCB     $1F,$81

         END     START
