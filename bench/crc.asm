* crc - a CPU-bound benchmark that is not a sieve: the bitwise CRC-16
* (polynomial $1021, start value $FFFF, most significant bit first) of a
* 4 KiB pattern, REPS times, each pass followed by 256 steps of a BCD/
* multiply mix (a decimal counter stepped by 7 with ADDA and DAA, its
* value times 19 with MUL summed into a word). Prints the CRC in hex;
* the count, the sum and the CRC stay on the direct page for checks.
* Built for the board (OS9=0) and as an OS-9 module (OS9=1), like sieve.
FLAGS    EQU     4096
crc      EQU     $08             the CRC of the last pass
decimal  EQU     $0A             the BCD counter
sum      EQU     $0B             the sum of the products (word)
steps    EQU     $0D             steps left in this pass's mix

         IFNE    OS9
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
size     EQU     $1600           a spare page, the variables' page, the pattern, a stack
name     FCS     /crc/
begin    EQU     *
         ELSE
         ORG     $1000
begin    LDS     #$1F00
         LDU     #$2000
         ENDC

         INCLUDE bench.inc

* The pattern: 1, 8, 15, ... (steps of 7, modulo 256).
         LDX     <base
         LDA     #1
pattern  STA     ,X+
         ADDA    #7
         CMPX    <limit
         BNE     pattern
         CLR     <decimal
         LDD     #0
         STD     <sum

pass     LDD     #$FFFF
         LDX     <base
byte     EORA    ,X+
         LDY     #8
bit      ASLB
         ROLA
         BCC     nextbit
         EORA    #$10
         EORB    #$21
nextbit  LEAY    -1,Y
         BNE     bit
         CMPX    <limit
         BNE     byte
         STD     <crc

         CLR     <steps          256 steps
mix      LDA     <decimal
         ADDA    #$07
         DAA
         STA     <decimal
         LDB     #19
         MUL
         ADDD    <sum
         STD     <sum
         DEC     <steps
         BNE     mix

         LDD     <reps
         SUBD    #1
         STD     <reps
         BNE     pass
         LDD     <crc
         STD     <result
         LBRA    finish

         INCLUDE bench_end.inc
