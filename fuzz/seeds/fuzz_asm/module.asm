0 include self.inc
 mod eom,name,$11,$81,start,size
size equ 16
name fcs /m/
start leax name,pc
 os9 $06
 emod
eom equ *
