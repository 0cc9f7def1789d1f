* Says it is looping, then counts in X for ever without touching the
* serial port again: only the debug key (or a signal) stops it.
ACIADAT  EQU     ACIA+1
         ORG     $0100
START    LDX     #TEXT
NEXT     LDA     ,X+
         BEQ     LOOP
         STA     ACIADAT         the transmitter is always empty
         BRA     NEXT
LOOP     LEAX    1,X
         BRA     LOOP
TEXT     FCC     "looping"
         FCB     $0D,$0A,0
         END     START
