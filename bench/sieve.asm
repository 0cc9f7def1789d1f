* sieve - the classic byte sieve as a CPU-bound benchmark: 8191 flags for
* the odd numbers 3 .. 16383, REPS times over; 1899 primes. Built for the
* board (OS9=0: starts at $1000, prints the count in hex through the port
* at ACIA, stops on an invalid TFR) and as an OS-9 module (OS9=1: prints
* the count on path 1 and exits). The loops are the mix of ordinary
* compiled code: indexed stores, tests and clears, 16-bit compares, LEA
* and branches.
FLAGS    EQU     8191

         IFNE    OS9
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,begin,size
size     EQU     $2600           a spare page, the variables' page, the flags, a stack
name     FCS     /sieve/
begin    EQU     *
         ELSE
         ORG     $1000
begin    LDS     #$1F00
         LDU     #$2000
         ENDC

         INCLUDE bench.inc

* The sieve, REPS times.
outer    LDX     <base
         LDA     #1
fill     STA     ,X+
         CMPX    <limit
         BNE     fill
         LDU     #0              U counts the primes
         LDX     <base
loop     TST     ,X
         BEQ     next
         TFR     X,D
         SUBD    <base
         ASLB
         ROLA
         ADDD    #3              D = the prime 2i + 3
         TFR     X,Y
         LEAY    D,Y
         BRA     check
mark     CLR     ,Y
         LEAY    D,Y
check    CMPY    <limit
         BLO     mark
         LEAU    1,U
next     LEAX    1,X
         CMPX    <limit
         BNE     loop
         LDD     <reps
         SUBD    #1
         STD     <reps
         BNE     outer
         STU     <result
         TFR     U,D
         LBRA    finish

         INCLUDE bench_end.inc
