* touch: gives each file named today's date, making the files that are not
* there yet (empty). A file that cannot be touched is named on the standard
* error and the others are still touched; the status is the first error.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
path     RMB     1
status   RMB     1               the first error, 0 while there is none
pathname RMB     2
time     RMB     6
fd       RMB     FD.LNK          attributes, owner and date
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /touch/
         FCB     1
start    CLR     status,U
         LBSR    skipsp
         BEQ     .use
.file    CMPA    #'-             no options: "-?" asks for this line
         BEQ     .use
         STX     pathname,U
         BSR     touch
         BCC     .next
         LDX     pathname,U
         LBSR    patherr
         TST     status,U
         BNE     .next
         STB     status,U
.next    LDX     pathname,U
         LBSR    skipword
         LBSR    skipsp
         BNE     .file
         LDB     status,U
         LBRA    exitb
.use     LEAX    use,PCR
         LBRA    usage

* touch: the file named at X gets the time of now as its date; C set and
* B = the error on failure.
touch    LDA     #WRITE.
         OS9     I$Open
         BCC     .open
         CMPB    #E$PNNF
         BNE     .bad
         LDX     pathname,U      not there: made, with read and write for all
         LDA     #WRITE.
         LDB     #%00011011
         OS9     I$Create
         BCS     .bad
.open    STA     path,U
         LEAX    fd,U
         LDY     #FD.LNK
         LDB     #SS.FD
         OS9     I$GetStt
         BCS     .close          a device without descriptors keeps its date
         LEAX    time,U
         OS9     F$Time
         BCS     .close
         LDD     time,U          year, month, day, hour, minute
         STD     fd+FD.DAT,U
         LDD     time+2,U
         STD     fd+FD.DAT+2,U
         LDA     time+4,U
         STA     fd+FD.DAT+4,U
         LDA     path,U
         LEAX    fd,U
         LDY     #FD.LNK
         LDB     #SS.FD
         OS9     I$SetStt
         BCS     .failed
.close   LDA     path,U
         OS9     I$Close
         RTS
.failed  PSHS    B
         LDA     path,U
         OS9     I$Close
         PULS    B
.bad     ORCC    #$01
         RTS
use      FCC     "Use: touch <path> [<path> ...]"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
