* upper - a first program for the tavo board.
*
* Prints a banner, then echoes every key as it arrives, in upper case.
* Return (CR), a line feed (LF) or the pair CR LF ends a line, and the
* program answers it with CR LF. At the end of input (the port then
* receives endless $FF bytes) or at Ctrl-D ($04) it ends the last line,
* says BYE and stops the board with an invalid instruction. Fed from a file
* or a pipe, it prints the input's lines in upper case.
*
* ACIA, the port's status/control address, is set per build:
* $C000 for tavo (Intel HEX), $FF40 for tavo-srec (S-records).

ACIADAT  EQU     ACIA+1          data: received byte (read), byte to send (write)
RDRF     EQU     %00000001       status bit 0: a received byte is waiting
TDRE     EQU     %00000010       status bit 1: the transmitter is empty
RESET    EQU     %00000011       control: bits 1 and 0 set = master reset
LINEMAX  EQU     80              longer lines are cut at this length
EOT      EQU     $04             Ctrl-D
CR       EQU     $0D
LF       EQU     $0A

         ORG     $0100           the end record below starts the board here
START    LDS     #$8000          stack grows down from $8000, clear of all else
         LDA     #RESET
         STA     ACIA
         LDX     #BANNER
         BSR     PUTS

NEWLINE  CLRB                    B = characters shown on this line
NEXT     BSR     GETCH
         CMPA    #LF
         BNE     NOTLF
         TST     AFTERCR         LF right after CR: the pair is one line end
         BEQ     ENDLINE
         CLR     AFTERCR
         BRA     NEXT
NOTLF    CLR     AFTERCR
         CMPA    #$FF            end of input
         BEQ     FINISH
         CMPA    #EOT
         BEQ     FINISH
         CMPA    #CR
         BNE     SHOW
         INC     AFTERCR
ENDLINE  LDX     #CRLF
         BSR     PUTS
         BRA     NEWLINE
SHOW     CMPB    #LINEMAX        line full: drop the rest of it
         BHS     NEXT
         INCB
         BSR     UPPER
         BSR     PUTCH
         BRA     NEXT

FINISH   TSTB                    a last line without its line end?
         BEQ     GOODBYE
         LDX     #CRLF
         BSR     PUTS
GOODBYE  LDX     #BYE
         BSR     PUTS
* TFR A,X mixes an 8-bit and a 16-bit register: the processor reports it
* as invalid and the board ends.
         FCB     $1F,$81

* Turns a lower-case letter in A into upper case.
UPPER    CMPA    #'a
         BLO     UPDONE
         CMPA    #'z
         BHI     UPDONE
         SUBA    #$20
UPDONE   RTS

* Waits for a received byte and returns it in A. The board lets the host
* sleep while a program does nothing but wait here.
GETCH    LDA     ACIA
         BITA    #RDRF
         BEQ     GETCH
         LDA     ACIADAT
         RTS

* Sends A once the transmitter is empty. Keeps B.
PUTCH    PSHS    B
PUTWAIT  LDB     ACIA
         BITB    #TDRE
         BEQ     PUTWAIT
         STA     ACIADAT
         PULS    B,PC

* Prints the zero-terminated text at X. Keeps B.
PUTS     LDA     ,X+
         BEQ     PUTSEND
         BSR     PUTCH
         BRA     PUTS
PUTSEND  RTS

BANNER   FCC     "Tavo board - type lines, end with Ctrl-D"
CRLF     FCB     CR,LF,0         BANNER runs on into this line end
BYE      FCC     "BYE"
         FCB     CR,LF,0

AFTERCR  RMB     1               nonzero right after a CR (zero at load)

         END     START
