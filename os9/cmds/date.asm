* date: writes today's date, e.g. "December 18, 2026"; with -t also the
* time, "December 18, 2026  19:05:09".
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
time     RMB     6               year - 1900, month, day, hour, minute, second
withtime RMB     1
line     RMB     40
         RMB     128             stack
         RMB     256             the parameters, at the top of the area
size     EQU     .
name     FCS     /date/
         FCB     1
start    CLR     withtime,U
         LBSR    skipsp
         BEQ     .now
         CMPA    #'-             "-t", or "t" alone
         BNE     .t
         LEAX    1,X
.t       LDA     ,X+
         ORA     #$20
         CMPA    #'t
         BNE     .use
         LBSR    skipsp
         BNE     .use
         INC     withtime,U
.now     LEAX    time,U
         OS9     F$Time
         LBCS    exitb
         LEAX    months,PCR      the month's name: skip month - 1 names
         LDA     time+1,U
.month   DECA
         BEQ     .name
.skip    TST     ,X+
         BNE     .skip
         BRA     .month
.name    LEAY    line,U
         LBSR    addstr
         LDB     #SPACE
         STB     ,Y+
         CLRA
         LDB     time+2,U
         TFR     D,X
         CLRA                    no padding
         LBSR    num16
         LDB     #',
         STB     ,Y+
         LDB     #SPACE
         STB     ,Y+
         CLRA
         LDB     time,U
         ADDD    #1900
         TFR     D,X
         CLRA
         LBSR    num16
         TST     withtime,U
         BEQ     .write
         LDD     #SPACE*256+SPACE
         STD     ,Y++
         LDA     time+3,U
         LBSR    num2
         LDB     #':
         STB     ,Y+
         LDA     time+4,U
         LBSR    num2
         LDB     #':
         STB     ,Y+
         LDA     time+5,U
         LBSR    num2
.write   LEAX    line,U
         LDA     #StdOut
         LBSR    putline
         LBCS    exitb
         LBRA    exit0
.use     LEAX    use,PCR
         LBRA    usage
months   FCC     "January"
         FCB     0
         FCC     "February"
         FCB     0
         FCC     "March"
         FCB     0
         FCC     "April"
         FCB     0
         FCC     "May"
         FCB     0
         FCC     "June"
         FCB     0
         FCC     "July"
         FCB     0
         FCC     "August"
         FCB     0
         FCC     "September"
         FCB     0
         FCC     "October"
         FCB     0
         FCC     "November"
         FCB     0
         FCC     "December"
         FCB     0
use      FCC     "Use: date [-t]"
         FCB     CR
         FCC     "  -t  the time too"
         FCB     CR,0
         INCLUDE cmds.inc
         EMOD
eom      EQU     *
