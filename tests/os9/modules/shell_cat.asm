* shell_cat: copies standard input to standard output line by line; with
* the parameter "upper" it turns letters into capitals on the way, so a
* pipeline shows which stage a line went through.
         INCLUDE os9defs.inc
         MOD     eom,name,Prgrm+Objct,ReEnt+1,start,size
upper    RMB     1
buffer   RMB     256
         RMB     128
size     EQU     .
name     FCS     /shell_cat/
start    CLR     upper,U
         LDA     ,X
         CMPA    #'u
         BNE     next
         INC     upper,U
next     LEAX    buffer,U
         LDY     #256
         LDA     #StdIn
         OS9     I$ReadLn
         BCS     ended
         TST     upper,U
         BEQ     write
         PSHS    X,Y
raise    LDA     ,X
         CMPA    #'a
         BLO     raised
         CMPA    #'z
         BHI     raised
         SUBA    #'a-'A
         STA     ,X
raised   LEAX    1,X
         LEAY    -1,Y
         BNE     raise
         PULS    X,Y
write    LDA     #StdOut
         OS9     I$WritLn
         BCC     next
         OS9     F$Exit
ended    CMPB    #211          end of file: done
         BNE     failed
         CLRB
failed   OS9     F$Exit
         EMOD
eom      EQU     *
