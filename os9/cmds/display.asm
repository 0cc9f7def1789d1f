* display: writes the bytes given as hexadecimal numbers, e.g.
* "display 48 69 0D", unconverted on the standard output.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
bytes    RMB     128             at most one byte per two parameter bytes
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /display/
         FCB     1
start    LEAY    bytes,U
         LBSR    skipsp
         BEQ     .use
.byte    LBSR    hexnum
         BCS     .use
         TSTA
         BNE     .use            no byte is above $FF
         STB     ,Y+
         LDA     ,X              a number ends at a space or the CR
         CMPA    #SPACE
         BEQ     .next
         CMPA    #CR
         BNE     .use
.next    LBSR    skipsp
         BNE     .byte
         TFR     Y,D
         LEAX    bytes,U
         PSHS    X
         SUBD    ,S++
         TFR     D,Y
         LDA     #StdOut
         OS9     I$Write
         LBCS    exitb
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage
use      FCC     "Use: display <hex> [<hex> ...]  (bytes, e.g. 41 42 0D)"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
