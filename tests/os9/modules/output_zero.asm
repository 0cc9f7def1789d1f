* output_zero: I$Read and I$ReadLn of no bytes on every kind of path: the
* file "data" (with data, then at its end), standard input, an empty
* pipe and a directory. Each must give Y = 0 and no error; a line on
* standard output says what each gave ("e99" for a count that is not 0).
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
line     RMB     48
buffer   RMB     80
         RMB     200             stack
size     EQU     .
name     FCS     /output_zero/
start    LEAX    data,PCR
         LDA     #READ.
         OS9     I$Open
         LBCS    failed
         STA     path,U
         LEAX    file,PCR
         LBSR    both
         LEAX    buffer,U        the whole file
         LDY     #80
         LDA     path,U
         OS9     I$Read
         LBCS    failed
         LEAX    atend,PCR
         LBSR    both
         LDA     #StdIn
         STA     path,U
         LEAX    stdin,PCR
         LBSR    both
         LEAX    pipename,PCR
         LDA     #UPDAT.
         OS9     I$Open
         LBCS    failed
         STA     path,U
         LEAX    pipe,PCR
         LBSR    both
         LEAX    here,PCR
         LDA     #READ.+DIR.
         OS9     I$Open
         LBCS    failed
         STA     path,U
         LEAX    dir,PCR
         LBSR    both
         CLRB
failed   OS9     F$Exit

* both: I$Read then I$ReadLn of 0 bytes on path,U; a line for each,
* named by the two texts at X (each up to a zero byte).
both     PSHS    X
         LDA     path,U
         LDY     #0
         OS9     I$Read
         BSR     zero
         LDX     ,S
         LDA     #StdOut
         LBSR    note
.skip    TST     ,X+
         BNE     .skip
         STX     ,S
         LDA     path,U
         LDY     #0
         OS9     I$ReadLn
         BSR     zero
         PULS    X
         LDA     #StdOut
         LBRA    note

* zero: B = 0 for a call that succeeded with Y = 0, $99 for one that
* succeeded with another count, else its error.
zero     LBSR    code
         BCS     .done
         CMPY    #0
         BEQ     .done
         LDB     #$99
.done    RTS

data     FCC     /data/
         FCB     C$CR
pipename FCC     "/pipe"
         FCB     C$CR
here     FCC     /./
         FCB     C$CR
file     FCC     /file read/
         FCB     0
         FCC     /file readln/
         FCB     0
atend    FCC     /end read/
         FCB     0
         FCC     /end readln/
         FCB     0
stdin    FCC     /stdin read/
         FCB     0
         FCC     /stdin readln/
         FCB     0
pipe     FCC     /pipe read/
         FCB     0
         FCC     /pipe readln/
         FCB     0
dir      FCC     /dir read/
         FCB     0
         FCC     /dir readln/
         FCB     0
         INCLUDE output.inc
         EMOD
eom      EQU     *
