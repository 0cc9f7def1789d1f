* Works and reads the serial status once per 50 instructions, as an
* interpreter checking for a BREAK key does: 200,000 rounds of 48
* instructions of work and a status read (a received byte is taken and
* dropped), then halts. Prints nothing.
ACIADAT  EQU     ACIA+1
RDRF     EQU     %00000001
         ORG     $0100
START    LDS     #$8000
         LDY     #40000          5 x 40,000 rounds
         LDU     #0
ROUND5   LDA     #5
         STA     COUNT
ROUND    LDB     #16             16 x 3 instructions of work
WORK     LEAU    1,U
         DECB
         BNE     WORK
         LDA     ACIA            the status read
         BITA    #RDRF
         BEQ     NOKEY
         LDA     ACIADAT
NOKEY    DEC     COUNT
         BNE     ROUND
         LEAY    -1,Y
         BNE     ROUND5
         FCB     $1F,$81
COUNT    RMB     1
         END     START
