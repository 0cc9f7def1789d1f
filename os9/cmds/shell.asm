* shell: the command interpreter of our OS-9 root.
*
* Reads command lines and runs each command as a child process (F$Fork),
* its parameters being the rest of its part of the line:
*   cmd ; cmd      one after the other
*   cmd ! cmd ...  a pipeline: each command's output is the next one's input
*   cmd &          runs in the background; the shell writes &nnn (the
*                  process id) on its standard error and does not wait
*   <path          standard input from the path
*   >path          standard output to a new file (I$Create: no append, so an
*                  existing file is an error, as on OS-9)
*   >>path         standard error to a new file
*   >>>path        standard output and standard error to one new file
*   * ...          a comment line
*   cmd #N ...     the command gets N pages (256 bytes) of data area, or
*   cmd #Nk ...    N KiB (N*4 pages), if its module asks for less: the
*                  word, anywhere after the name, is no parameter
* Built-in commands: chd dir (data directory), chx dir (execution
* directory), w (wait for one child), ex cmd ... (chain to the command; ex
* alone ends the shell), exit [code] (ends the shell with the code, or with
* the last command's status), quit (the same as exit, unless a module of
* that name is there).
* Double quotes keep ; ! & < > and blanks inside them from the shell; the
* quotes stay in the parameters.
*
* Input: without parameters the shell reads its standard input, with the
* prompt "OS9: " on standard error when that is a terminal (device type 0).
* With parameters it runs non-interactively and ends: when they are one
* word naming a file that opens for reading, the file's lines are the
* commands (a script); otherwise the parameters are one command line, with
* enclosing double quotes removed (shell "echo a; echo b").
*
* Errors of the shell's own (a command that cannot be started, a
* redirection that cannot be opened) print "shell: NAME: ERROR #nnn - text"
* and the shell goes on; a command that fails says so itself, as the
* commands that come with os9run do. The status of a command is its exit
* status (of a pipeline, its last command's), or the error that kept it
* from starting. A shell that runs a command line, a script or lines from a
* pipe or file ends with the status of the last command; an interactive
* one ends with 0 at the end of input. A keyboard interrupt or abort ends
* the running command, not the shell (the intercept routine only notes
* it); a non-interactive shell then stops and ends with the signal code.
*
* Re-entrant: every variable lives in the data area at U.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size

none     EQU     $FF           a path slot the shell does not hold
namemax  EQU     79            longest command or redirection name
memmax   EQU     11            longest memory word an error line names
maxkids  EQU     16            children of one pipeline tracked by id
fileattr EQU     PWRIT.+PREAD.+WRITE.+READ.

* The data area.
inpath   RMB     1             path the command lines come from
interact RMB     1             nonzero: input is a terminal, prompt
signal   RMB     1             code of the last signal (0: none)
skip     RMB     1             nonzero: the rest of the pipeline is not run
newlined RMB     1             nonzero: a new line followed the signal
lastst   RMB     1             status of the last command
failed   RMB     2             the name of what failed to start
stop     RMB     1             what ended the command parsed: CR ; ! &
exflag   RMB     1             nonzero: the command was given to ex
both     RMB     1             nonzero: >>> (output and errors to one file)
pipein   RMB     1             pipe the next command reads, or none
pipeout  RMB     1             pipe the command being started writes
stdnew   RMB     3             paths that become 0-2 for the command
stdsave  RMB     3             the shell's own paths 0-2 meanwhile
opened   RMB     3             paths opened for redirection, or none
nkids    RMB     1             children of this pipeline to wait for
extra    RMB     1             ... beyond those tracked by id
lastid   RMB     1             process id of the last child started
kids     RMB     maxkids       ids of the children to wait for
parbeg   RMB     2             address of params
parlim   RMB     2             last byte params can hold before its CR
parend   RMB     2             one past the last parameter byte
scan     RMB     2             where parsing goes on in the line
number   RMB     5             &nnn and CR
options  RMB     32            SS.Opt area
header   RMB     9             the start of a command's module file
cmdname  RMB     namemax+1
rin      RMB     namemax+1     names of redirections: first byte 0 for none
rout     RMB     namemax+1
rerr     RMB     namemax+1
params   RMB     256
line     RMB     256
mempages RMB     1             data pages the command asks for (#N)
memerr   RMB     1             error of a bad #N word, or 0
memname  RMB     memmax+1      that word
         RMB     512           stack
size     EQU     .

name     FCS     /shell/
         FCB     2             edition

prompt   FCC     /OS9: /
promptsz EQU     *-prompt
pipename FCC     "/pipe"
         FCB     C$CR
chdname  FCC     /chd/
         FCB     C$CR
chxname  FCC     /chx/
         FCB     C$CR
exname   FCC     /ex/
         FCB     C$CR
wname    FCC     /w/
         FCB     C$CR
exitname FCC     /exit/
         FCB     C$CR
quitname FCC     /quit/
         FCB     C$CR
exituse  FCC     "Use: exit [<code 0-255>]"
         FCB     C$CR,0
crline   FCB     C$CR

* Entry: X = parameters (ending with CR), U = data area.
start    LEAY    line,U        keep the parameters: the stack grows over them
         LDB     #255
keep     LDA     ,X+
         STA     ,Y+
         CMPA    #C$CR
         BEQ     kept
         DECB
         BNE     keep
         LDA     #C$CR
         STA     ,Y
kept     CLR     signal,U
         CLR     lastst,U
         CLR     nkids,U
         CLR     extra,U
         CLR     interact,U
         CLR     inpath,U
         LDA     #none
         STA     pipein,U
         STA     pipeout,U
         LEAX    params,U
         STX     parbeg,U
         LEAX    255,X
         STX     parlim,U
         LEAX    intercept,PCR
         OS9     F$Icpt
         LEAX    line,U
         LBSR    skipbl
         CMPA    #C$CR
         BEQ     terminal
         LBSR    unquote
         LBSR    skipbl
         LBSR    oneword
         BNE     oneline
         LDA     #READ.
         OS9     I$Open
         BCS     oneline
         STA     inpath,U      a script
         BRA     lines
oneline  LEAX    line,U
         LBSR    runline
         LBRA    finish

* Standard input: a prompt only when it is a terminal.
terminal LDA     #StdIn
         LDB     #SS.Opt
         LEAX    options,U
         OS9     I$GetStt
         BCS     lines
         LDA     options,U
         BNE     lines
         INC     interact,U

lines    TST     interact,U
         BEQ     readline
         LEAX    prompt,PCR
         LDY     #promptsz
         LDA     #StdErr
         OS9     I$Write
readline TST     interact,U
         BEQ     readbytes
         LEAX    line,U
         LDY     #255
         LDA     inpath,U
         OS9     I$ReadLn
         BCS     readfail
         TFR     Y,D           a last line without CR gets one
         LEAY    D,X
         LDA     -1,Y
         CMPA    #C$CR
         BEQ     whole
         LDA     #C$CR
         STA     ,Y
whole    LBSR    signalled     a signal that came while reading
         LBSR    runline
         BRA     lines
* Other input is read a byte at a time, so that a line may also end with
* LF (a script written on the host) and no byte past it is taken from a
* command that reads the same input.
readbytes LEAX   line,U
rbnext   LDY     #1
         LDA     inpath,U
         OS9     I$Read
         BCS     rbfail
         LDA     ,X
         CMPA    #C$LF
         BEQ     rbend
         CMPA    #C$CR
         BEQ     rbend
         LEAX    1,X
         PSHS    X
         LEAY    line+255,U
         CMPY    ,S++
         BNE     rbnext
rbend    LDA     #C$CR
         STA     ,X
         LEAX    line,U
         BRA     whole
rbfail   CMPB    #E$EOF
         BNE     readfail
         PSHS    X
         LEAY    line,U
         CMPY    ,S++
         BNE     rbend         a last line without its end
readfail CMPB    #E$EOF
         BEQ     atend
         TST     signal,U      a keyboard signal broke the read: ask again
         BEQ     broken
         CLR     signal,U
         LBSR    newline
         LBRA    lines
broken   OS9     F$PErr
         OS9     F$Exit
atend    TST     interact,U    leave the terminal on a new line
         BEQ     finish
         LBSR    newline
         CLRB
         OS9     F$Exit
finish   LDB     lastst,U
         OS9     F$Exit

* The intercept routine: U = data area, B = signal code.
intercept STB    signal,U
         RTI

* Runs the command line at X (ending with CR).
runline  LBSR    skipbl
         CMPA    #'*
         BEQ     rldone
pipeline CLR     skip,U
         CLR     newlined,U
         CLR     lastid,U
stage    LBSR    parse
         STX     scan,U        launching and waiting use X
         TST     skip,U
         BNE     staged
         LBSR    launch
staged   LDA     stop,U
         CMPA    #'!
         BEQ     next
         LBSR    closepipes
         LDA     stop,U
         CMPA    #'&
         BNE     fore
         LBSR    showid
         CLR     nkids,U
         CLR     extra,U
         BRA     waited
fore     LBSR    waitall
waited   LBSR    signalled
         LDX     scan,U
         LDA     stop,U
         CMPA    #C$CR
         BNE     pipeline
rldone   RTS
next     LDX     scan,U
         BRA     stage

* A keyboard signal that reached the shell: a non-interactive shell ends
* with its code, an interactive one forgets it.
signalled TST    signal,U
         BEQ     sgdone
         TST     interact,U
         BEQ     sgend
         CLR     signal,U
sgdone   RTS
sgend    LDB     signal,U
         OS9     F$Exit

* Parses one command from X: its name, parameters and redirections, up to
* and past the ; ! or & that ends it (X stays on a CR).
parse    LDA     #C$CR
         STA     cmdname,U
         CLR     rin,U
         CLR     rout,U
         CLR     rerr,U
         CLR     both,U
         CLR     exflag,U
         CLR     mempages,U
         CLR     memerr,U
         LDY     parbeg,U
         STY     parend,U
ploop    LDA     ,X
         CMPA    #C$CR
         LBEQ    pdone
         CMPA    #';
         BEQ     pstop
         CMPA    #'!
         BEQ     pstop
         CMPA    #'&
         BEQ     pstop
         CMPA    #'<
         BEQ     pin
         CMPA    #'>
         BEQ     pout
         CMPA    #C$SPAC
         BEQ     pblank
         LDB     cmdname,U
         CMPB    #C$CR
         BNE     pparam
         LEAY    cmdname,U
         LBSR    word
         TST     exflag,U
         BNE     ploop
         LEAY    exname,PCR    ex: the next word is the command
         LBSR    isname
         BNE     ploop
         INC     exflag,U
         LDA     #C$CR
         STA     cmdname,U
         LBRA    ploop
pparam   LBSR    param
         BRA     ploop
pblank   LEAX    1,X           blanks before the first parameter are dropped
         LDY     parend,U
         CMPY    parbeg,U
         BEQ     ploop
         LBSR    putparam
         BRA     ploop
pin      LEAX    1,X
         LEAY    rin,U
         BRA     pname
pout     LEAX    1,X
         LEAY    rout,U
         LDA     ,X
         CMPA    #'>
         BNE     pname
         LEAX    1,X
         LEAY    rerr,U
         LDA     ,X
         CMPA    #'>
         BNE     pname
         LEAX    1,X
         LEAY    rout,U
         INC     both,U
pname    LBSR    skipbl
         LBSR    word
         LBRA    ploop
pstop    LEAX    1,X
pdone    STA     stop,U
         LDY     parend,U      trailing blanks are dropped
trim     CMPY    parbeg,U
         BLS     trimmed
         LDB     -1,Y
         CMPB    #C$SPAC
         BNE     trimmed
         LEAY    -1,Y
         BRA     trim
trimmed  LDB     #C$CR
         STB     ,Y+
         STY     parend,U
         RTS

* One parameter word from X (A = its first character): a memory word
* #N or #Nk sets mempages (up to 255), or memerr when it is no number or
* over 255; any other word is copied to the parameters.
param    CMPA    #'#
         BNE     paramword
pmem     PSHS    X
         LEAY    memname,U
         LDB     #memmax
         LBSR    word1         the word, for an error line; X past it
         PULS    Y
         PSHS    X
         LEAX    1,Y
         LDB     ,X
         SUBB    #'0
         CMPB    #9
         BHI     pmbad
         LBSR    decnum        D = N
         BCS     pmbig
         TSTA
         BNE     pmbig
         LDA     ,X
         ORA     #$20
         CMPA    #'k
         BNE     pmend
         LEAX    1,X
         CMPB    #64
         BHS     pmbig
         LSLB
         LSLB
pmend    CMPX    ,S            anything else in the word
         BNE     pmbad
         STB     mempages,U
         BRA     pmdone
pmbig    LDB     #E$MemFul
         BRA     pmerr
pmbad    LDB     #E$BNam
pmerr    STB     memerr,U
pmdone   PULS    X             blanks after it go with it
         LBRA    skipbl

* Copies one parameter word from X to the parameters; quoted parts whole.
paramword LDA    ,X
         LBSR    isend
         BEQ     pwdone
         LEAX    1,X
         LBSR    putparam
         CMPA    #'"
         BNE     paramword
pwquote  LDA     ,X
         CMPA    #C$CR
         BEQ     pwdone
         LEAX    1,X
         LBSR    putparam
         CMPA    #'"
         BNE     pwquote
         BRA     paramword
pwdone   RTS

* Adds A to the parameters (dropped when they are full); keeps A.
putparam PSHS    Y
         LDY     parend,U
         CMPY    parlim,U
         BHS     ppfull
         STA     ,Y+
         STY     parend,U
ppfull   PULS    Y,PC

* Copies a name from X to Y, ending it with CR; a name longer than namemax
* loses its tail.
word     LDB     #namemax
word1    LDA     ,X
         BSR     isend
         BEQ     word2
         LEAX    1,X
         TSTB
         BEQ     word1
         STA     ,Y+
         DECB
         BRA     word1
word2    LDA     #C$CR
         STA     ,Y
         RTS

* Z set when A ends a word: blank, CR ; ! & < >
isend    CMPA    #C$SPAC
         BEQ     isend1
         CMPA    #C$CR
         BEQ     isend1
         CMPA    #';
         BEQ     isend1
         CMPA    #'!
         BEQ     isend1
         CMPA    #'&
         BEQ     isend1
         CMPA    #'<
         BEQ     isend1
         CMPA    #'>
isend1   RTS

* Moves X past blanks; A = the character there.
skipbl   LDA     ,X
         CMPA    #C$SPAC
         BNE     skipbl1
         LEAX    1,X
         BRA     skipbl
skipbl1  RTS

* Z set when the command name is the built-in name at Y (ending with CR),
* in any letter case. Keeps X.
isname   PSHS    X
         LEAX    cmdname,U
isname1  LDA     ,X+
         LDB     ,Y+
         CMPB    #C$CR
         BEQ     isname2
         ORA     #$20
         PSHS    B
         CMPA    ,S+
         BEQ     isname1
         PULS    X,PC
isname2  CMPA    #C$CR
         PULS    X,PC

* X at the first non-blank character A of the parameters: a double quote
* there and another as the last non-blank character become blanks.
unquote  CMPA    #'"
         BNE     uqdone
         PSHS    X
         TFR     X,Y           Y: the last non-blank character
uqscan   LEAX    1,X
         LDA     ,X
         CMPA    #C$CR
         BEQ     uqend
         CMPA    #C$SPAC
         BEQ     uqscan
         TFR     X,Y
         BRA     uqscan
uqend    PULS    X
         PSHS    X
         CMPY    ,S++
         BEQ     uqdone
         LDA     ,Y
         CMPA    #'"
         BNE     uqdone
         LDA     #C$SPAC
         STA     ,X
         STA     ,Y
uqdone   RTS

* Z set when the text at X is one word followed only by blanks; keeps X.
oneword  PSHS    X
         LDA     ,X
         BSR     isend
         BEQ     ownot
ow1      LDA     ,X
         BSR     isend
         BEQ     ow2
         LEAX    1,X
         BRA     ow1
ow2      BSR     skipbl
         CMPA    #C$CR
         PULS    X,PC
ownot    ANDCC   #%11111011    clear Z
         PULS    X,PC

* Runs the command parsed: a built-in, or a child with its paths set.
launch   LEAX    cmdname,U
         STX     failed,U
         LDB     memerr,U
         BEQ     lmem
         LEAX    memname,U
         STX     failed,U
         BRA     lfail
lmem     TST     exflag,U
         LBNE    doex
         LDA     cmdname,U
         CMPA    #C$CR
         BEQ     lret
         LEAY    chdname,PCR
         LBSR    isname
         BEQ     dochd
         LEAY    chxname,PCR
         LBSR    isname
         BEQ     dochx
         LEAY    wname,PCR
         LBSR    isname
         BEQ     dowait
         LEAY    exitname,PCR
         LBSR    isname
         BEQ     doexit
         CLR     lastst,U
         LBSR    findcmd
         BCC     lfound
         PSHS    B             quit leaves the shell unless it is a command
         LEAY    quitname,PCR
         LBSR    isname
         PULS    B
         BEQ     doexit
         BRA     lfail
lfound   LBSR    setpaths
         BCS     lfail
         PSHS    U
         LBSR    forkregs
         OS9     F$Fork
         PULS    U
         BCS     lundo
         LBSR    addkid
         LBRA    restore
lundo    PSHS    B             the command did not start: paths back
         LBSR    restore
         PULS    B
lfail    INC     skip,U
         STB     lastst,U
         LDX     failed,U
         LBSR    patherr
lret     RTS

dochd    LDA     #READ.
         BRA     chdir
dochx    LDA     #EXEC.
chdir    LDX     parbeg,U
         STX     failed,U
         OS9     I$ChgDir
         BCS     lfail
         CLR     lastst,U
         RTS

* w: a child's status is the command's; no child is an error.
dowait   OS9     F$Wait
         BCS     lfail
         STB     lastst,U
         RTS

* exit [code]: without a code, the status of the command before.
doexit   LDX     parbeg,U
         LBSR    skipsp
         BEQ     exlast
         LBSR    decnum
         BCS     exbad
         TSTA
         BNE     exbad
         PSHS    B
         LBSR    skipsp
         PULS    B
         BNE     exbad
         OS9     F$Exit
exlast   LDB     lastst,U
         OS9     F$Exit
exbad    LEAX    exituse,PCR
         LDA     #StdErr
         LBSR    puts
         LDB     #1
         STB     lastst,U
         INC     skip,U
         RTS

doex     LDA     cmdname,U
         CMPA    #C$CR
         BNE     exrun
         CLRB                  ex alone ends the shell
         OS9     F$Exit
exrun    LBSR    findcmd
         BCS     lfail
         LBSR    setpaths
         BCS     lfail
         PSHS    U
         BSR     forkregs
         OS9     F$Chain
         PULS    U
         LBRA    lundo         only a failed chain comes back

* The registers of F$Fork and F$Chain for the command parsed (U last).
forkregs LEAX    cmdname,U
         LDD     parend,U
         SUBD    parbeg,U
         TFR     D,Y
         LDA     #Prgrm+Objct
         LDB     mempages,U
         LDU     parbeg,U
         RTS

* C clear when the command's module is in memory or its file in the
* execution directory opens and begins with a module header; else C set and
* B = the error, before any child or redirected file exists (and before ex
* gives up the shell).
findcmd  PSHS    U
         LEAX    cmdname,U
         CLRA
         OS9     F$Link
         BCS     fcfile
         OS9     F$UnLink
         PULS    U
         ANDCC   #%11111110
         RTS
fcfile   PULS    U
         LEAX    cmdname,U
         LDA     #EXEC.+READ.
         OS9     I$Open
         BCS     fcdone
         PSHS    A             the file must begin with a module header:
         LEAX    header,U      its sync bytes and parity
         LDY     #9
         OS9     I$Read
         BCS     fcbad
         CMPY    #9
         BNE     fcbad
         LDD     ,X
         CMPD    #$87CD
         BNE     fcbad
         LDB     #9
         CLRA
fcparity EORA    ,X+
         DECB
         BNE     fcparity
         COMA
         BNE     fcbadpar
         CLRB
         BRA     fcclose
fcbad    LDB     #E$BMID
         BRA     fcclose
fcbadpar LDB     #E$BMHP
fcclose  PULS    A
         PSHS    B
         OS9     I$Close
         PULS    B
         TSTB
         BNE     fcfail
         ANDCC   #%11111110
fcdone   RTS
fcfail   ORCC    #%00000001
         RTS

* Opens the command's redirections and its output pipe, then puts them in
* place of paths 0-2, keeping the shell's own in stdsave. On failure C set,
* B = the error, and nothing is left open but the pipes.
setpaths LDA     #none
         STA     stdnew+1,U
         STA     stdnew+2,U
         STA     opened,U
         STA     opened+1,U
         STA     opened+2,U
         LDA     pipein,U
         STA     stdnew,U
         TST     rin,U
         BEQ     sp1
         LEAX    rin,U
         STX     failed,U
         LDA     #READ.
         OS9     I$Open
         LBCS    spfail
         STA     opened,U
         STA     stdnew,U
sp1      LDA     stop,U
         CMPA    #'!
         BNE     sp2
         LEAX    pipename,PCR
         STX     failed,U
         LDA     #UPDAT.
         OS9     I$Open
         BCS     spfail
         STA     pipeout,U
         STA     stdnew+1,U
sp2      TST     rout,U
         BEQ     sp3
         LEAX    rout,U
         STX     failed,U
         LDA     #WRITE.
         LDB     #fileattr
         OS9     I$Create
         BCS     spfail
         STA     opened+1,U
         STA     stdnew+1,U
         TST     both,U
         BEQ     sp3
         STA     stdnew+2,U
sp3      TST     rerr,U
         BEQ     sp4
         LEAX    rerr,U
         STX     failed,U
         LDA     #WRITE.
         LDB     #fileattr
         OS9     I$Create
         BCS     spfail
         STA     opened+2,U
         STA     stdnew+2,U
sp4      CLRA                  path k: keep a copy, close it, and I$Dup
swap     LEAX    stdnew,U      gives the lowest free path, k, to the new one
         LDB     A,X
         CMPB    #none
         BEQ     swap1
         PSHS    A
         OS9     I$Dup
         LDB     ,S
         LEAX    stdsave,U
         STA     B,X
         LDA     ,S
         OS9     I$Close
         LDA     ,S
         LEAX    stdnew,U
         LDA     A,X
         OS9     I$Dup
         PULS    A
swap1    INCA
         CMPA    #3
         BNE     swap
         ANDCC   #%11111110
         RTS
spfail   PSHS    B
         LBSR    closeopened
         PULS    B
         ORCC    #%00000001
         RTS

* Puts the shell's own paths 0-2 back after a command has started, closes
* its redirections and the pipe it read; the pipe it writes is the next
* command's input.
restore  CLRA
rest1    LEAX    stdnew,U
         LDB     A,X
         CMPB    #none
         BEQ     rest2
         PSHS    A
         OS9     I$Close
         LDA     ,S
         LEAX    stdsave,U
         LDA     A,X
         PSHS    A
         OS9     I$Dup
         PULS    A
         OS9     I$Close
         PULS    A
rest2    INCA
         CMPA    #3
         BNE     rest1
         LBSR    closeopened
         LDA     pipein,U
         BSR     closepath
         LDA     pipeout,U
         STA     pipein,U
         LDA     #none
         STA     pipeout,U
         RTS

closeopened LDA  opened,U
         BSR     closepath
         LDA     opened+1,U
         BSR     closepath
         LDA     opened+2,U
         BSR     closepath
         LDA     #none
         STA     opened,U
         STA     opened+1,U
         STA     opened+2,U
         RTS

* At the end of a pipeline: the pipes the shell still holds.
closepipes LDA   pipein,U
         BSR     closepath
         LDA     pipeout,U
         BSR     closepath
         LDA     #none
         STA     pipein,U
         STA     pipeout,U
         RTS

* Closes path A unless it is none.
closepath CMPA   #none
         BEQ     cpdone
         OS9     I$Close
cpdone   RTS

* Notes the child A as one to wait for.
addkid   STA     lastid,U
         LDB     nkids,U
         CMPB    #maxkids
         BHS     addextra
         LEAX    kids,U
         STA     B,X
         INC     nkids,U
         RTS
addextra INC     extra,U
         RTS

* Waits for the children of the pipeline; a non-zero exit status is
* reported. Children of earlier background commands may end meanwhile.
waitall  LDA     nkids,U
         ORA     extra,U
         BEQ     wadone
         OS9     F$Wait
         BCS     wanone
         BSR     dropkid
         BCS     waitall
         CMPA    lastid,U      the pipeline's status is its last command's
         BNE     wasig
         STB     lastst,U
wasig    TSTB
         BEQ     waitall
         TST     signal,U      after a keyboard signal: a new line, once
         BEQ     waitall
         TST     newlined,U
         BNE     waitall
         INC     newlined,U
         LBSR    newline
         BRA     waitall
wanone   CLR     nkids,U       no child left to wait for
         CLR     extra,U
wadone   RTS

* C clear when A is one of the children waited for (it is dropped); keeps B.
dropkid  PSHS    B
         LEAX    kids,U
         LDB     nkids,U
drop1    TSTB
         BEQ     drop3
         CMPA    ,X+
         BEQ     drop2
         DECB
         BRA     drop1
drop2    LEAY    kids,U        the last one takes its place
         LDB     nkids,U
         DECB
         STB     nkids,U
         LDB     B,Y
         STB     -1,X
         PULS    B
         ANDCC   #%11111110
         RTS
drop3    TST     extra,U
         BEQ     drop4
         DEC     extra,U
         PULS    B
         ANDCC   #%11111110
         RTS
drop4    PULS    B
         ORCC    #%00000001
         RTS

* &nnn on standard error: the id of the background command's last child.
showid   LDB     lastid,U
         BEQ     sidone
         LEAX    number,U
         LDA     #'&
         STA     ,X+
         LDA     #'0-1
hundreds INCA
         SUBB    #100
         BCC     hundreds
         ADDB    #100
         STA     ,X+
         LDA     #'0-1
tens     INCA
         SUBB    #10
         BCC     tens
         ADDB    #'0+10
         STA     ,X+
         STB     ,X+
         LDA     #C$CR
         STA     ,X
         LEAX    number,U
         LDY     #5
         LDA     #StdErr
         OS9     I$WritLn
sidone   RTS

newline  LEAX    crline,PCR
         LDY     #1
         LDA     #StdErr
         OS9     I$WritLn
         RTS

         INCLUDE cmds.inc
         EMOD
eom      EQU     *
