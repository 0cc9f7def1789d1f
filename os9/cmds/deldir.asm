* deldir: deletes a directory with everything in it, after asking, as
* OS-9's deldir does (-q: without asking). What cannot be deleted is named
* on the standard error and the rest is still deleted; the status is the
* first error. Links are deleted as links: what they lead to stays.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
quiet    RMB     1               nonzero with -q
status   RMB     1               the first error, 0 while there is none
answer   RMB     1
attrs    RMB     1
pathname RMB     2
full     RMB     512             the path of what is deleted now, with a CR
         RMB     1024            stack: about 40 bytes a level
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /deldir/
         FCB     1
start    CLR     quiet,U
         CLR     status,U
         LBSR    skipsp
         LBEQ    .use
         LBSR    option
         BEQ     .named
         CMPA    #'q
         LBNE    .use
         INC     quiet,U
         LBSR    skipsp
         LBEQ    .use
.named   CMPA    #'-
         LBEQ    .use
         STX     pathname,U
         LEAY    full,U          the directory's path, to build on
         LDB     #200
.copy    LDA     ,X+
         CMPA    #SPACE
         BLS     .copied
         STA     ,Y+
         DECB
         BNE     .copy
.copied  LDA     #CR
         STA     ,Y
         LEAX    -1,X
         LBSR    skipsp
         LBNE    .use            one directory only
         TST     quiet,U
         BNE     .go
         BSR     ask
         BCS     .fail
         LDA     answer,U
         ORA     #$20
         CMPA    #'y
         LBNE    exit0           not deleted: nothing went wrong
.go      LEAX    full,U          it must be a directory
         LDA     #DIR.+READ.
         OS9     I$Open
         BCS     .fail
         OS9     I$Close
         LEAY    full,U          clear builds on its path from its CR
.tocr    LDA     ,Y+
         CMPA    #CR
         BNE     .tocr
         LEAY    -1,Y
         LBSR    clear
         LBSR    rmdir
         LDB     status,U
         LBRA    exitb
.fail    LDX     pathname,U
         LBSR    patherr
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* ask: "Delete NAME and all in it? (y/n) " on the standard error, the
* answer's first key from the standard input into answer (n at its end).
ask      LEAX    prompt1,PCR     the question goes out in three pieces
         BSR     .say
         LEAY    full,U
.end     LDA     ,Y+
         CMPA    #CR
         BNE     .end
         LEAX    full,U
         TFR     Y,D
         PSHS    X
         SUBD    ,S++
         SUBD    #1
         TFR     D,Y
         LDA     #StdErr
         OS9     I$Write
         LEAX    prompt2,PCR
         BSR     .say
         LDA     #'n
         STA     answer,U
         LEAX    answer,U
         LDY     #1
         CLRA
         OS9     I$Read
         BCC     .got
         CMPB    #E$EOF
         BNE     .bad
.got     LDA     answer,U        a key that is not a line end takes one
         CMPA    #CR
         BEQ     .done
         LDA     #StdErr
         LBSR    putcr
.done    CLRB
         RTS
.bad     ORCC    #$01
         RTS
.say     PSHS    X               the text at X up to its zero byte
         LDY     #0
.len     TST     ,X+
         BEQ     .write
         LEAY    1,Y
         BRA     .len
.write   PULS    X
         LDA     #StdErr
         OS9     I$Write
         RTS

* clear: deletes everything in the directory whose path is in full; Y
* points at the CR that ends it. Subdirectories are cleared first.
clear    LEAS    -35,S           0 the path, 1-2 the end, 3-34 an entry
         STY     1,S
         LEAX    full,U
         LDA     #DIR.+READ.
         OS9     I$Open
         BCC     .opened
         LBSR    report
         LEAS    35,S
         RTS
.opened  STA     ,S
.next    LEAX    3,S
         LDY     #DIR.SZ
         LDA     ,S
         OS9     I$Read
         BCS     .end
         LDA     3,S
         BEQ     .next           a deleted entry
         ANDA    #$7F
         CMPA    #'.
         BEQ     .next           . and ..
         LDY     1,S             the entry's path: full/name
         PSHS    Y
         LEAX    full+512-32,U   no room for a name: not gone into
         CMPX    ,S++
         BHI     .room
         LDB     #E$BPNam
         LBSR    report
         BRA     .next
.room    LDA     #'/
         STA     ,Y+
         LEAX    3,S
         LBSR    addname
         LDA     #CR
         STA     ,Y
         LEAX    full,U
         OS9     I$Delete
         BCC     .gone
         CMPB    #E$FNA          a directory (or a file it may not delete)
         BNE     .error
         PSHS    Y
         LEAX    full,U          a directory is cleared first
         LDA     #DIR.+READ.
         OS9     I$Open
         PULS    Y
         BCS     .refused
         OS9     I$Close
         BSR     clear
         BSR     rmdir
         BRA     .gone
.refused LDB     #E$FNA
.error   LBSR    report
.gone    LDY     1,S             back to the directory's own path
         LDA     #CR
         STA     ,Y
         BRA     .next
.end     CMPB    #E$EOF
         BEQ     .close
         LBSR    report
.close   LDA     ,S
         OS9     I$Close
         LEAS    35,S
         RTS

* rmdir: deletes the directory whose path is in full, now empty: its
* directory attribute goes first, as OS-9 wants it.
rmdir    LEAX    full,U
         LDA     #DIR.+UPDAT.
         OS9     I$Open
         BCS     report
         PSHS    A
         LEAX    attrs,U
         LDY     #1
         LDB     #SS.FD
         OS9     I$GetStt
         BCS     .failed
         LDB     attrs,U
         ANDB    #$7F
         STB     attrs,U
         LDA     ,S
         LEAX    attrs,U
         LDY     #1
         LDB     #SS.FD
         OS9     I$SetStt
         BCS     .failed
         PULS    A
         OS9     I$Close
         LEAX    full,U
         OS9     I$Delete
         BCS     report
         RTS
.failed  PULS    A
         PSHS    B
         OS9     I$Close
         PULS    B

* report: names the path in full with the error B; the first is the status.
report   LEAX    full,U
         LBSR    patherr
         TST     status,U
         BNE     .known
         STB     status,U
.known   RTS

prompt1  FCC     "Delete "
         FCB     0
prompt2  FCC     " and all in it? (y/n) "
         FCB     0
use      FCC     "Use: deldir [-q] <directory>"
         FCB     CR
         FCC     "  -q  without asking"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
