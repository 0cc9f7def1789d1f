* Reads lines as a BASIC interpreter does and "runs" each: twenty
* statements of some fifty instructions, with a check of the port for a
* BREAK key between them that takes whatever byte is waiting (a BREAK,
* Ctrl-C, prints BREAK; any other byte is lost, as in such an interpreter).
* Then prints the line back. Prompts with '>'; halts at the end of input
* ($FF). CR or LF ends a line.

ACIADAT  EQU     ACIA+1
RDRF     EQU     %00000001
TDRE     EQU     %00000010
LINEMAX  EQU     80

         ORG     $0100
START    LDS     #$8000
PROMPT   LDA     #'>
         BSR     PUTCH
         LDX     #LINE
READ     BSR     GETCH
         CMPA    #$FF
         BEQ     DONE
         CMPA    #$0D
         BEQ     RUN
         CMPA    #$0A
         BEQ     RUN
         CMPX    #LINE+LINEMAX
         BHS     READ
         STA     ,X+
         BRA     READ

RUN      CLR     ,X
         LDB     #20
STMT     LDY     #25
WORK     LEAY    -1,Y
         BNE     WORK
         LDA     ACIA            the BREAK check
         BITA    #RDRF
         BEQ     NEXTST
         LDA     ACIADAT
         CMPA    #$03
         BNE     NEXTST
         LDX     #BRKMSG
         BSR     PUTS
NEXTST   DECB
         BNE     STMT
         LDX     #LINE
         BSR     PUTS
         LDX     #CRLF
         BSR     PUTS
         BRA     PROMPT
DONE     JMP     HALT

GETCH    LDA     ACIA
         BITA    #RDRF
         BEQ     GETCH
         LDA     ACIADAT
         RTS

PUTCH    PSHS    B
PUTWAIT  LDB     ACIA
         BITB    #TDRE
         BEQ     PUTWAIT
         STA     ACIADAT
         PULS    B,PC

PUTS     LDA     ,X+
         BEQ     PUTSEND
         BSR     PUTCH
         BRA     PUTS
PUTSEND  RTS

BRKMSG   FCC     "BREAK"
CRLF     FCB     $0D,$0A,0
LINE     RMB     LINEMAX+1

         ORG     $0200
HALT     FCB     $1F,$81

         END     START
