* help: the commands in the execution directory, a line on each, then the
* shell's own commands, its redirections and how to leave it.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
dirpath  RMB     1
entry    RMB     DIR.SZ
line     RMB     128
         RMB     256             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /help/
         FCB     2
start    LEAX    title,PCR
         LDA     #StdOut
         LBSR    puts
         LBCS    exitb
         LEAX    dot,PCR
         LDA     #DIR.+READ.+EXEC.
         OS9     I$Open
         BCC     .opened
         LEAX    dot,PCR
         LBSR    patherr
         LBRA    exitb
.opened  STA     dirpath,U
.next    LDA     dirpath,U
         LEAX    entry,U
         LDY     #DIR.SZ
         OS9     I$Read
         BCS     .end
         LDA     entry,U
         BEQ     .next           a deleted entry
         ANDA    #$7F
         CMPA    #'.
         BEQ     .next           . and .. and the hidden names
         BSR     command
         LBCS    exitb
         BRA     .next
.end     CMPB    #E$EOF
         LBNE    exitb
         LDA     dirpath,U
         OS9     I$Close
         LEAX    shelltxt,PCR
         LDA     #StdOut
         LBSR    puts
         LBCS    exitb
         LBRA    exit0

* command: the command's line: its use and what it does when it is one of
* those that come with os9run, else "  NAME".
command  LEAY    line,U
         LDD     #SPACE*256+SPACE
         STD     ,Y++
         LEAX    entry,U
         LBSR    addname
         LEAX    known,PCR
.find    TST     ,X
         BEQ     .write          not one of ours: the name alone
         PSHS    X,Y
         LEAY    line+2,U        the name as written
.cmp     LDA     ,X+
         BEQ     .tail
         ORA     #$20            in any letter case
         LDB     ,Y+
         ORB     #$20
         PSHS    B
         CMPA    ,S+
         BEQ     .cmp
.other   PULS    X,Y
.skip    TST     ,X+             past the name and its text
         BNE     .skip
.skip2   TST     ,X+
         BNE     .skip2
         BRA     .find
.tail    CMPY    2,S             the whole name matched?
         BNE     .other
         LEAS    4,S
         LEAY    line+2,U        the text begins with the name
.text    LDA     ,X+
         BEQ     .write
         STA     ,Y+
         BRA     .text
.write   LEAX    line,U
         LDA     #StdOut
         LBRA    putline

dot      FCC     "."
         FCB     CR
title    FCC     "Commands:"
         FCB     CR,0
* The commands that come with os9run: the name, then its line.
known    FCC     "attr"
         FCB     0
         FCC     "attr <path> [<perms>]  show or set a file's attributes"
         FCB     0
         FCC     "cmp"
         FCB     0
         FCC     "cmp <path> <path>      compare two files byte for byte"
         FCB     0
         FCC     "copy"
         FCB     0
         FCC     "copy <from> <to>       copy a file into a new one"
         FCB     0
         FCC     "date"
         FCB     0
         FCC     "date [-t]              today's date (-t: and the time)"
         FCB     0
         FCC     "del"
         FCB     0
         FCC     "del [-x] <path> ...    delete files"
         FCB     0
         FCC     "deldir"
         FCB     0
         FCC     "deldir [-q] <dir>      delete a directory and all in it"
         FCB     0
         FCC     "dir"
         FCB     0
         FCC     "dir [-e] [-x] [<dir>]  the names in a directory (-e: with details)"
         FCB     0
         FCC     "display"
         FCB     0
         FCC     "display <hex> ...      write the bytes given in hexadecimal"
         FCB     0
         FCC     "dump"
         FCB     0
         FCC     "dump [<path>]          the bytes in hexadecimal and as text"
         FCB     0
         FCC     "echo"
         FCB     0
         FCC     "echo <text>            write the text"
         FCB     0
         FCC     "help"
         FCB     0
         FCC     "help                   this list"
         FCB     0
         FCC     "ident"
         FCB     0
         FCC     "ident <path> ...       the module headers, CRCs checked"
         FCB     0
         FCC     "link"
         FCB     0
         FCC     "link <module> ...      link modules in memory"
         FCB     0
         FCC     "list"
         FCB     0
         FCC     "list [<path> ...]      write text files (no path: the input)"
         FCB     0
         FCC     "load"
         FCB     0
         FCC     "load <path> ...        load module files into memory"
         FCB     0
         FCC     "makdir"
         FCB     0
         FCC     "makdir <path> ...      make directories"
         FCB     0
         FCC     "mdir"
         FCB     0
         FCC     "mdir [-e]              the modules in memory (-e: with details)"
         FCB     0
         FCC     "merge"
         FCB     0
         FCC     "merge <path> ...       write files one after the other"
         FCB     0
         FCC     "more"
         FCB     0
         FCC     "more [<path>]          a screen at a time (space, Enter, q)"
         FCB     0
         FCC     "pwd"
         FCB     0
         FCC     "pwd                    the data directory"
         FCB     0
         FCC     "rename"
         FCB     0
         FCC     "rename <path> <name>   give a file a new name"
         FCB     0
         FCC     "shell"
         FCB     0
         FCC     "shell [<commands>]     run command lines (or a script)"
         FCB     0
         FCC     "sleep"
         FCB     0
         FCC     "sleep <ticks>          wait (60 ticks a second)"
         FCB     0
         FCC     "tee"
         FCB     0
         FCC     "tee [<path> ...]       copy the input to the output and to files"
         FCB     0
         FCC     "tmode"
         FCB     0
         FCC     "tmode [<option> ...]   show or set the terminal options"
         FCB     0
         FCC     "touch"
         FCB     0
         FCC     "touch <path> ...       make files, or give them today's date"
         FCB     0
         FCC     "unlink"
         FCB     0
         FCC     "unlink <module> ...    unlink modules in memory"
         FCB     0
         FCB     0
shelltxt FCC     "In the shell:"
         FCB     CR
         FCC     "  a ; b     one after the other     a ! b    a's output is b's input"
         FCB     CR
         FCC     "  a &       in the background       w        wait for one of them"
         FCB     CR
         FCC     "  <path     input from the path     >path    output to a new file"
         FCB     CR
         FCC     "  >>path    errors to a new file    >>>path  output and errors to one"
         FCB     CR
         FCC     "  chd dir   the data directory      chx dir  the execution directory"
         FCB     CR
         FCC     "  ex cmd    become the command      * text   a comment"
         FCB     CR
         FCC     "  cmd #20   20 pages of memory      cmd #8k  8 KiB of memory"
         FCB     CR
         FCC     "  exit [n]  leave the shell (also quit, or the end-of-file key)"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
