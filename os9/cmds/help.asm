* help: lists the commands, with a line on each.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /help/
         FCB     1
start    LEAX    text,PCR
         LDA     #StdOut
         LBSR    puts
         LBCS    exitb
         LBRA    exit0
text     FCC     "Commands:"
         FCB     CR
         FCC     "  copy <from> <to>       copy a file into a new one"
         FCB     CR
         FCC     "  date [-t]              today's date (-t: and the time)"
         FCB     CR
         FCC     "  del [-x] <path> ...    delete files"
         FCB     CR
         FCC     "  dir [-e] [-x] [<dir>]  the names in a directory (-e: with details)"
         FCB     CR
         FCC     "  display <hex> ...      write the bytes given in hexadecimal"
         FCB     CR
         FCC     "  echo <text>            write the text"
         FCB     CR
         FCC     "  help                   this list"
         FCB     CR
         FCC     "  link <module> ...      one link more to loaded modules"
         FCB     CR
         FCC     "  list <path> ...        write text files"
         FCB     CR
         FCC     "  load <path> ...        load the modules of files"
         FCB     CR
         FCC     "  makdir <path> ...      make directories"
         FCB     CR
         FCC     "  mdir [-e]              the loaded modules (-e: with details)"
         FCB     CR
         FCC     "  merge <path> ...       write files one after the other"
         FCB     CR
         FCC     "  pwd                    the data directory"
         FCB     CR
         FCC     "  shell [<commands>]     run command lines"
         FCB     CR
         FCC     "  sleep <ticks>          wait (60 ticks a second)"
         FCB     CR
         FCC     "  tee [<path> ...]       copy the input to the output and to files"
         FCB     CR
         FCC     "  tmode [<option> ...]   show or set the terminal options"
         FCB     CR
         FCC     "  unlink <module> ...    one link less to loaded modules"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
