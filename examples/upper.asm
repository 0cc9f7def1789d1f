* upper - a first program for the tavo board.
*
* Prints a banner, then reads lines from the serial port and prints each
* one back in upper case. At the end of input (the port then receives
* endless $FF bytes) it prints what is left of the last line, says BYE
* and stops the board with an invalid instruction.
*
* ACIA, the port's status/control address, is set per build:
* $C000 for tavo (Intel HEX), $FF40 for tavo-srec (S-records).

ACIADAT  EQU     ACIA+1          data: received byte (read), byte to send (write)
RDRF     EQU     %00000001       status bit 0: a received byte is waiting
TDRE     EQU     %00000010       status bit 1: the transmitter is empty
RESET    EQU     %00000011       control: bits 1 and 0 set = master reset
LINEMAX  EQU     80              longer lines are cut at this length

         ORG     $0100           the end record below starts the board here
START    LDS     #$8000          stack grows down from $8000, clear of all else
         LDA     #RESET
         STA     ACIA
         LDX     #BANNER
         BSR     PUTS

NEWLINE  LDX     #LINE           X = next free byte of the line buffer
GETLINE  BSR     GETCH
         CMPA    #$FF            end of input
         BEQ     FINISH
         CMPA    #$0A            a terminal sends LF when Return is pressed
         BEQ     ENDLINE
         CMPA    #$0D            CR of a CR LF file: ignored
         BEQ     GETLINE
         CMPX    #LINE+LINEMAX   buffer full: drop the rest of the line
         BHS     GETLINE
         STA     ,X+
         BRA     GETLINE
ENDLINE  BSR     PUTLINE
         BRA     NEWLINE

FINISH   CMPX    #LINE           a last line without LF?
         BEQ     GOODBYE
         BSR     PUTLINE
GOODBYE  LDX     #BYE
         BSR     PUTS
* TFR A,X mixes an 8-bit and a 16-bit register: the processor reports it
* as invalid and the board ends.
         FCB     $1F,$81

* Prints the buffer from LINE up to X in upper case, then CR LF.
PUTLINE  STX     LINEEND
         LDX     #LINE
PUTNEXT  CMPX    LINEEND
         BEQ     PUTEOL
         LDA     ,X+
         BSR     UPPER
         BSR     PUTCH
         BRA     PUTNEXT
PUTEOL   LDX     #CRLF
         BRA     PUTS            PUTS returns to our caller

* Turns a lower-case letter in A into upper case.
UPPER    CMPA    #'a
         BLO     UPDONE
         CMPA    #'z
         BHI     UPDONE
         SUBA    #$20
UPDONE   RTS

* Waits for a received byte and returns it in A. Each status read waits
* up to 1 ms for the host, so this loop hardly loads the host.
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

* Prints the zero-terminated text at X.
PUTS     LDA     ,X+
         BEQ     PUTSEND
         BSR     PUTCH
         BRA     PUTS
PUTSEND  RTS

BANNER   FCC     "Tavo board - type lines, end with Ctrl-D"
CRLF     FCB     $0D,$0A,0       BANNER runs on into this line end
BYE      FCC     "BYE"
         FCB     $0D,$0A,0

LINEEND  RMB     2               end of the line being printed
LINE     RMB     LINEMAX

         END     START
