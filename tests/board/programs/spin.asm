* Says it is spinning, then runs for ever without touching the serial
* port again: only a signal, the escape key among them, ends it.
ACIADAT  EQU     ACIA+1
         ORG     $0100
START    LDX     #TEXT
NEXT     LDA     ,X+
         BEQ     SPIN
         STA     ACIADAT         the transmitter is always empty
         BRA     NEXT
SPIN     BRA     SPIN
TEXT     FCC     "spinning"
         FCB     $0D,$0A,0
         END     START
