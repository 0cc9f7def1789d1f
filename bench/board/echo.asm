* Waits for a key in a status loop and sends it back, for ever.
ACIADAT  EQU     ACIA+1
RDRF     EQU     %00000001
         ORG     $0100
START    LDA     ACIA
         BITA    #RDRF
         BEQ     START
         LDA     ACIADAT
         STA     ACIADAT
         BRA     START
         END     START
