* output_killed: makes the file named after its mode letter (l, r, k or
* s and a space), writes 1000 bytes to it in ten I$Write calls of 100
* bytes, "done" on standard output and "ready" on standard error, then
* waits: l in a loop of its own, r for a line on standard input, k for a
* key (I$Read of one byte), s in F$Sleep until a signal comes. It closes
* nothing: whatever ends it must send the buffered bytes out.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
mode     RMB     1
file     RMB     1
count    RMB     1
buffer   RMB     100
         RMB     200             stack
size     EQU     .
name     FCS     /output_killed/
start    LDA     ,X
         STA     mode,U
         LEAX    2,X
         LDA     #WRITE.
         LDB     #$1B            r w pr pw
         OS9     I$Create
         BCS     failed
         STA     file,U
         LEAY    buffer,U
         LDB     #100
         LDA     #'k
fill     STA     ,Y+
         DECB
         BNE     fill
         LDA     #10
         STA     count,U
write    LEAX    buffer,U
         LDY     #100
         LDA     file,U
         OS9     I$Write
         BCS     failed
         CMPY    #100
         BNE     short
         DEC     count,U
         BNE     write
         LEAX    done,PCR
         LDY     #5
         LDA     #StdOut
         OS9     I$WritLn
         BCS     failed
         LEAX    ready,PCR
         LDY     #6
         LDA     #StdErr
         OS9     I$WritLn
         LDA     mode,U
         CMPA    #'r
         BEQ     read
         CMPA    #'s
         BEQ     sleep
         CMPA    #'k
         BEQ     key
loop     BRA     loop
key      LEAX    buffer,U
         LDY     #1
         LDA     #StdIn
         OS9     I$Read
         BRA     key
read     LEAX    buffer,U
         LDY     #100
         LDA     #StdIn
         OS9     I$ReadLn
         BRA     read
sleep    LDX     #0
         OS9     F$Sleep
         BRA     sleep
short    LDB     #1
failed   OS9     F$Exit
done     FCC     /done/
         FCB     C$CR
ready    FCC     /ready/
         FCB     C$CR
         EMOD
eom      EQU     *
