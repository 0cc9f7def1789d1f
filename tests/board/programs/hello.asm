* Prints a greeting through the serial port, then halts.
* ACIA (the port's status/control address) is set per board build.
* The reset vector points at a decoy: the board starts at the end
* record's address, so the decoy never runs.

ACIADAT  EQU     ACIA+1
TDRE     EQU     %00000010

         ORG     $0100
START    LDS     #$8000
         LDX     #GREET
         BSR     PUTS
         JMP     HALT

* Prints the zero-terminated text at X.
PUTS     LDA     ,X+
         BEQ     PUTSEND
         BSR     PUTCH
         BRA     PUTS
PUTSEND  RTS

* Sends A once the transmitter is empty.
PUTCH    LDB     ACIA
         BITB    #TDRE
         BEQ     PUTCH
         STA     ACIADAT
         RTS

DECOY    LDS     #$8000
         LDX     #WRONG
         BSR     PUTS
         JMP     HALT

GREET    FCC     "Hello, board!"
         FCB     $0D,$0A,0
WRONG    FCC     "wrong start"
         FCB     $0D,$0A,0

* TFR A,X: an 8-bit to 16-bit transfer, the board's way to stop.
         ORG     $0200
HALT     FCB     $1F,$81

         ORG     $FFFE
         FDB     DECOY

         END     START
