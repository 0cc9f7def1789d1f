* tavmon - a small ROM monitor for a 6809 board with a 6850 ACIA.
*
* Commands, one a line (letters in either case, numbers in hex):
*   M aaaa        show the 16 bytes from aaaa
*   S aaaa bb     store bb at aaaa
*   G aaaa        call the routine at aaaa
*   X aaaa nnnn   sum of the nnnn bytes from aaaa
*   R             show PC, S and DP as the SWI handler sees them
*   W             wait for an interrupt
*   H             this list
*   Q             leave the monitor
* At the end of the input the monitor says BYE and stops, as for Q.
*
* The monitor keeps its variables in page $7F and points DP at that page
* at run time. The assembler is not told (no SETDP): every variable is
* written <NAME, which takes the address's low byte.

ACIA     EQU     $C000           status (read), control (write)
ACIADAT  EQU     ACIA+1          received byte (read), byte to send (write)
RDRF     EQU     %00000001       status: a received byte is waiting
TDRE     EQU     %00000010       status: the transmitter is empty

C.BS     EQU     $08
C.LF     EQU     $0A
C.CR     EQU     $0D
C.SP     EQU     $20
C.END    EQU     $FF             what the port reads at the end of input

RAMPAGE  EQU     $7F
BASEPG   EQU     RAMPAGE*256     $7F00: the variables
STACK    EQU     BASEPG          the stack grows down below them

* The variables, laid out with ORG and RMB: nothing is emitted.
         ORG     BASEPG
CURADR   RMB     2               address for the next M
HEXVAL   RMB     2               the number GETHEX reads
COUNT    RMB     1               digits read; bytes left to show
         ORG     *+3             spare
LINBUF   RMB     32              the command line
LINEND   EQU     *

* Entry points for programs, at fixed addresses: JSR $E003 sends A.
         ORG     $E000
         JMP     COLD
         JMP     PUTCH
         JMP     GETCH
         JMP     PUTSTR
         JMP     OUT2H

COLD     LDS     #STACK
         LDA     #RAMPAGE
         TFR     A,DP            DP = $7F from here on
         LDA     #%00000011      master reset of the ACIA
         STA     ACIA
         LDA     #%00010101      8 bits, no parity, 1 stop bit, clock / 16
         STA     ACIA
         CLR     <TICKS          defined at the end of the source
         LEAX    BANNER,PCR
         BSR     PUTSTR

LOOP     LEAX    PROMPT,PCR
         BSR     PUTSTR
         LBSR    GETLIN
         LBSR    SKIPSP
         LDA     ,X+
         BEQ     LOOP            an empty line
         BSR     DISPAT
         BRA     LOOP

* Finds the command letter A in CMDTAB and jumps to its routine, whose
* RTS returns to DISPAT's caller. X points after the letter.
DISPAT   LEAY    CMDTAB,PCR
.look    TST     ,Y
         BEQ     WHAT
         CMPA    ,Y+
         BEQ     .found
         LEAY    2,Y
         BRA     .look
.found   LDD     ,Y              the offset from this word to the routine
         JMP     D,Y
WHAT     LEAX    QMARK,PCR
         BRA     PUTSTR

* Sends A; waits until the transmitter is empty.
PUTCH    PSHS    A
.wait    LDA     ACIA
         BITA    #TDRE
         BEQ     .wait
         PULS    A
         STA     ACIADAT
         RTS

* Waits for a received byte and returns it in A.
GETCH    LDA     ACIA
         BITA    #RDRF
         BEQ     GETCH
         LDA     ACIADAT
         RTS

* Sends the string at X, whose last character has bit 7 set; X ends after it.
PUTSTR   LDA     ,X+
         BMI     .last
         BSR     PUTCH
         BRA     PUTSTR
.last    ANDA    #$7F
         BRA     PUTCH

CRLF     LDA     #C.CR
         BSR     PUTCH
         LDA     #C.LF
         BRA     PUTCH

OUTSP    LDA     #C.SP
         BRA     PUTCH

* A as two hex digits, D as four.
OUT2H    PSHS    A
         LSRA
         LSRA
         LSRA
         LSRA
         BSR     OUTNIB
         PULS    A
OUTNIB   ANDA    #$0F
         ADDA    #'0
         CMPA    #'9
         BLS     PUTCH
         ADDA    #'A-'9-1
         BRA     PUTCH
OUT4H    PSHS    B
         BSR     OUT2H
         PULS    A
         BRA     OUT2H

* Reads a line into LINBUF, echoed and in upper case, and returns with X
* at its start and a zero after its last character. A backspace takes
* the last character back; characters past the buffer are dropped.
GETLIN   LDX     #LINBUF
.next    BSR     GETCH
         CMPA    #C.END
         LBEQ    CMDQUIT
         CMPA    #C.LF
         BEQ     .end
         CMPA    #C.CR
         BEQ     .end
         CMPA    #C.BS
         BEQ     .back
         CMPX    #LINEND-1       room for the zero
         BHS     .next
         CMPA    #'a
         BLO     .store
         CMPA    #'z
         BHI     .store
         SUBA    #'a-'A
.store   STA     ,X+
         BSR     PUTCH
         BRA     .next
.back    CMPX    #LINBUF
         BEQ     .next
         LEAX    -1,X
         LEAY    RUBOUT,PCR
         EXG     X,Y
         BSR     PUTSTR
         EXG     X,Y
         BRA     .next
.end     CLR     ,X
         BSR     CRLF
         LDX     #LINBUF
         RTS

SKIPSP   LDA     ,X+
         CMPA    #C.SP
         BEQ     SKIPSP
         LEAX    -1,X
         RTS

* Reads up to four hex digits at X (after blanks) into D and HEXVAL.
* Carry set: there was no digit.
GETHEX   BSR     SKIPSP
         CLR     <HEXVAL
         CLR     <HEXVAL+1
         CLR     <COUNT
.digit   LDA     ,X
         SUBA    #'0
         BLO     .done
         CMPA    #9
         BLS     .add
         SUBA    #'A-'0-10
         CMPA    #10
         BLO     .done
         CMPA    #15
         BHI     .done
.add     LDB     #4
.shift   ASL     <HEXVAL+1
         ROL     <HEXVAL
         DECB
         BNE     .shift
         ORA     <HEXVAL+1
         STA     <HEXVAL+1
         INC     <COUNT
         LEAX    1,X
         BRA     .digit
.done    LDD     <HEXVAL
         TST     <COUNT
         BEQ     .none
         ANDCC   #$FE
         RTS
.none    ORCC    #$01
         RTS

BADARG   LEAX    QMARK,PCR
         LBRA    PUTSTR

CMDMEM   BSR     GETHEX
         BCS     BADARG
         STD     <CURADR
         TFR     D,Y
         LBSR    OUT4H
         LDA     #':
         LBSR    PUTCH
         LDB     #16
         STB     <COUNT
.byte    LBSR    OUTSP
         LDA     ,Y+
         LBSR    OUT2H
         DEC     <COUNT
         BNE     .byte
         STY     <CURADR
         LBRA    CRLF

CMDSET   BSR     GETHEX
         BCS     BADARG
         TFR     D,Y
         BSR     GETHEX
         BCS     BADARG
         STB     ,Y
         RTS

CMDGO    BSR     GETHEX
         BCS     BADARG
         STD     <CURADR
         JSR     [CURADR]        indirect through the variable
         RTS

CMDSUM   LBSR    GETHEX
         BCS     BADARG
         TFR     D,Y
         LBSR    GETHEX
         BCS     BADARG
         TFR     D,X             X counts the bytes
         LDD     #0
         LEAX    ,X
         BEQ     .show
.add     ADDB    ,Y+
         ADCA    #0
         LEAX    -1,X
         BNE     .add
.show    LBSR    OUT4H
         LBRA    CRLF

CMDREG   SWI                     the handler shows the registers, then RTI
         RTS

* Waits for an interrupt with IRQ enabled: CWAI stacks the registers first,
* so the IRQ handler's RTI comes straight back here.
CMDWAI   CWAI    #$EF
         RTS

CMDQUIT  LEAX    BYEMSG,PCR
         LBSR    PUTSTR
         FCB     $1F,$81         TFR A,X: invalid, the board stops

* The command letters and the offsets of their routines from the word
* after the letter. HELP lies far below: its offset wraps round.
CMDTAB   FCB     'M
         FDB     CMDMEM-*
         FCB     'S
         FDB     CMDSET-*
         FCB     'G
         FDB     CMDGO-*
         FCB     'X
         FDB     CMDSUM-*
         FCB     'R
         FDB     CMDREG-*
         FCB     'W
         FDB     CMDWAI-*
         FCB     'H
         FDB     HELP-*
         FCB     'Q
         FDB     CMDQUIT-*
         FCB     0

BANNER   FCC     /TAVMON 1.0/
         FCB     C.CR,C.LF+$80
PROMPT   FCS     "> "
QMARK    FCC     "?"
         FCB     C.CR,C.LF+$80
RUBOUT   FCB     C.BS,C.SP,C.BS+$80
BYEMSG   FCC     /BYE/
         FCB     C.CR,C.LF+$80

         ORG     *+16            patch space

* The SWI handler: the stacked registers from S are CC A B DP X Y U PC.
SWIENT   LEAX    PCNAME,PCR
         LBSR    PUTSTR
         LDD     10,S            the stacked PC
         LBSR    OUT4H
         LBSR    PUTSTR          X is at SNAME
         TFR     S,D
         ADDD    #12             S before the SWI
         LBSR    OUT4H
         LBSR    PUTSTR          DPNAME
         LDA     3,S
         LBSR    OUT2H
         LBSR    CRLF
         RTI
PCNAME   FCS     "PC="
SNAME    FCS     " S="
DPNAME   FCS     " DP="

IRQENT   INC     <TICKS
         LDA     ACIA            a read of the status ends the request
RTIONLY  RTI

* The help text lives in low memory, far from the monitor.
         ORG     $1000
HELP     LEAX    HLPTXT,PCR
         LBRA    PUTSTR          a long branch across the end of memory
HLPTXT   FCC     "M AAAA       SHOW 16 BYTES"
         FCB     C.CR,C.LF
         FCC     "S AAAA BB    STORE"
         FCB     C.CR,C.LF
         FCC     "G AAAA       CALL"
         FCB     C.CR,C.LF
         FCC     "X AAAA NNNN  SUM"
         FCB     C.CR,C.LF
         FCC     "R W H Q"
         FCB     C.CR,C.LF+$80

TICKS    EQU     BASEPG+$7F      interrupts counted by IRQENT

* The interrupt vectors.
         ORG     $FFF2
         FDB     RTIONLY         SWI3
         FDB     RTIONLY         SWI2
         FDB     RTIONLY         FIRQ
         FDB     IRQENT          IRQ
         FDB     SWIENT          SWI
         FDB     COLD            NMI
         FDB     COLD            RESET
         END     COLD
