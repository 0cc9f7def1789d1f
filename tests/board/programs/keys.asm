* Shows every key it receives: the key itself when it is printable, then
* '=', its code in hex and a blank. CR also ends the line, and $03
* (Ctrl-C, a BREAK) is reported as such. Ends at Ctrl-D ($04) or at the end
* of input ($FF) by halting at $0200.

ACIADAT  EQU     ACIA+1
RDRF     EQU     %00000001
TDRE     EQU     %00000010

         ORG     $0100
START    LDS     #$8000
         LDX     #READY
         BSR     PUTS
NEXT     BSR     GETCH
         CMPA    #$04
         BEQ     DONE
         CMPA    #$FF
         BEQ     DONE
         CMPA    #$20
         BLO     CODE
         CMPA    #$7E
         BHI     CODE
         BSR     PUTCH
CODE     PSHS    A
         LDA     #'=
         BSR     PUTCH
         LDA     ,S
         LSRA
         LSRA
         LSRA
         LSRA
         BSR     HEXDIG
         LDA     ,S
         ANDA    #$0F
         BSR     HEXDIG
         LDA     #$20
         BSR     PUTCH
         PULS    A
         CMPA    #$03
         BNE     NOTBREAK
         LDX     #BREAK
         BSR     PUTS
         BRA     NEXT
NOTBREAK CMPA    #$0D
         BNE     NEXT
         LDX     #CRLF
         BSR     PUTS
         BRA     NEXT
DONE     JMP     HALT

* Sends the hex digit for A (0 to 15).
HEXDIG   ADDA    #'0
         CMPA    #'9
         BLS     PUTCH
         ADDA    #7              'A' follows '9' after seven other characters
PUTCH    LDB     ACIA
         BITB    #TDRE
         BEQ     PUTCH
         STA     ACIADAT
         RTS

GETCH    LDA     ACIA
         BITA    #RDRF
         BEQ     GETCH
         LDA     ACIADAT
         RTS

PUTS     LDA     ,X+
         BEQ     PUTSEND
         BSR     PUTCH
         BRA     PUTS
PUTSEND  RTS

* LF alone: the terminal's output processing turns it into CR LF.
READY    FCC     "ready"
         FCB     $0A,0
BREAK    FCC     "BREAK"
CRLF     FCB     $0D,$0A,0

         ORG     $0200
HALT     FCB     $1F,$81

         END     START
