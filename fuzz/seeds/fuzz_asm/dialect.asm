* guarded definitions, pragmas, locals
 ifne G.D-1
G.D set 1
Val equ 5
 endc
 org $100
start leax msg,pcr
 lda fwd
 ldb #^$40!1
 bra a@
a@ sta 0,u
 lbsr start
msg fcc /hi/
 fcb val
fwd equ $10
 end start
