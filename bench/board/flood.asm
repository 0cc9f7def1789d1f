* Writes 1 MiB through the serial port (16 x 65,536 bytes of 'x', each
* after a transmitter status check), then halts.
ACIADAT  EQU     ACIA+1
TDRE     EQU     %00000010
         ORG     $0100
START    LDS     #$8000
         LDA     #16
         STA     BLOCKS
BLOCK    LDX     #0              65,536 bytes: X counts down through zero
BYTE     LDB     ACIA
         BITB    #TDRE
         BEQ     BYTE
         LDA     #'x
         STA     ACIADAT
         LEAX    -1,X
         BNE     BYTE
         DEC     BLOCKS
         BNE     BLOCK
         FCB     $1F,$81         TFR A,X: the board halts
BLOCKS   RMB     1
         END     START
