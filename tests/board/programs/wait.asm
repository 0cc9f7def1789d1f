* Prints "A", then waits for an interrupt with CWAI. Nothing on the board
* raises one, so the board reports the wait and ends: the bytes after the
* CWAI, which would print "B", never run.
ACIADAT  EQU     ACIA+1
         ORG     $0100
START    LDS     #$8000
         LDA     #'A
         STA     ACIADAT
         CWAI    #$EF
         LDA     #'B
         STA     ACIADAT
         FCB     $1F,$81
         END     START
