* Doubles the byte at VALUE in a subroutine, prints the result as a digit
* and a line end, then halts. COUNT keeps a copy of the value: a store the
* debugger's tests watch.
ACIADAT  EQU     ACIA+1
TDRE     EQU     %00000010

         ORG     $0100
START    LDS     #$8000
         LDA     VALUE
         STA     COUNT
         JSR     TWICE
         ADDA    #'0
         BSR     PUTCH
         LDA     #$0D
         BSR     PUTCH
         LDA     #$0A
         BSR     PUTCH
* TFR A,X: an 8-bit to 16-bit transfer, the board's way to stop.
         FCB     $1F,$81

TWICE    ASLA
         RTS

* Sends A once the transmitter is empty.
PUTCH    LDB     ACIA
         BITB    #TDRE
         BEQ     PUTCH
         STA     ACIADAT
         RTS

VALUE    FCB     3
COUNT    RMB     1
         END     START
