* tdefs.d: the definitions the hi command needs, guarded so that
* a second USE of the file changes nothing.
         ifne    TDEFS.D-1
TDEFS.D  set     1
Prgrm    equ     $10
Objct    equ     $01
ReEnt    equ     $80
F$Exit   equ     $06
I$WritLn equ     $8C
StdOut   equ     1
C$CR     equ     $0D
         endc
