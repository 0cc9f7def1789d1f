* Prints "A", then waits for an interrupt with SYNC. Nothing on the board
* raises one, so the board reports the wait and ends: the bytes after the
* SYNC, which would print "B", never run.
ACIADAT  EQU     ACIA+1
         ORG     $0100
START    LDA     #'A
         STA     ACIADAT
         SYNC
         LDA     #'B
         STA     ACIADAT
         FCB     $1F,$81
         END     START
