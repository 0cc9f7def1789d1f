// OS-9's own names for its numbers, as C++ spells them: E$PNNF is E_PNNF,
// F$Fork F_Fork, SS.DevNm SS_DevNm, READ. READ_. asm/os9defs.inc gives the
// same names to 6809 programs; a test holds the two to the same values, so
// each list here is one line per name, in the order of that file.
#pragma once

// Each list calls X(name, value) once per name.

// The service codes: the byte after OS9 (SWI2). F$ system services, I$ I/O.
#define OS9_SERVICE_CODES(X)                                                                       \
    X(F_Link, 0x00)   /* link to a module by name */                                               \
    X(F_Load, 0x01)   /* load the modules of a file */                                             \
    X(F_UnLink, 0x02) /* unlink a module */                                                        \
    X(F_Fork, 0x03)   /* start a child process */                                                  \
    X(F_Wait, 0x04)   /* wait for a child to end */                                                \
    X(F_Chain, 0x05)  /* replace the program by another module */                                  \
    X(F_Exit, 0x06)   /* end the process, B the status */                                          \
    X(F_Mem, 0x07)    /* resize the data area */                                                   \
    X(F_Send, 0x08)   /* send a signal */                                                          \
    X(F_Icpt, 0x09)   /* set the signal intercept routine */                                       \
    X(F_Sleep, 0x0A)  /* sleep for X ticks */                                                      \
    X(F_SSpd, 0x0B)   /* suspend a process */                                                      \
    X(F_ID, 0x0C)     /* process and user ID */                                                    \
    X(F_SPrior, 0x0D) /* set a process priority */                                                 \
    X(F_SSWI, 0x0E)   /* set an SWI vector */                                                      \
    X(F_PErr, 0x0F)   /* print the error message of B */                                           \
    X(F_PrsNam, 0x10) /* parse a path name element */                                              \
    X(F_CmpNam, 0x11) /* compare two names */                                                      \
    X(F_SchBit, 0x12) /* search a bit map */                                                       \
    X(F_AllBit, 0x13) /* set bits in a bit map */                                                  \
    X(F_DelBit, 0x14) /* clear bits in a bit map */                                                \
    X(F_Time, 0x15)   /* the time into a 6-byte packet */                                          \
    X(F_STime, 0x16)  /* set the time */                                                           \
    X(F_CRC, 0x17)    /* update a module CRC */                                                    \
    X(F_GPrDsc, 0x18) /* copy a process descriptor */                                              \
    X(F_GBlkMp, 0x19) /* copy the memory block map */                                              \
    X(F_GModDr, 0x1A) /* copy the module directory */                                              \
    X(F_VIRQ, 0x27)   /* install a virtual interrupt */                                            \
    X(F_SRqMem, 0x28) /* request system memory */                                                  \
    X(F_SRtMem, 0x29) /* return system memory */                                                   \
    X(F_IRQ, 0x2A)    /* add or remove an interrupt polling entry */                               \
    X(F_IOQu, 0x2B)   /* queue for I/O */                                                          \
    X(F_AProc, 0x2C)  /* enter the active process queue */                                         \
    X(F_NProc, 0x2D)  /* start the next process */                                                 \
    X(F_VModul, 0x2E) /* validate a module */                                                      \
    X(F_Find64, 0x2F) /* find a 64-byte block */                                                   \
    X(F_All64, 0x30)  /* allocate a 64-byte block */                                               \
    X(F_Ret64, 0x31)  /* return a 64-byte block */                                                 \
    X(F_SSvc, 0x32)   /* install service calls */                                                  \
    X(F_IODel, 0x33)  /* delete an I/O module */                                                   \
    X(I_Attach, 0x80) /* attach a device */                                                        \
    X(I_Detach, 0x81) /* detach a device */                                                        \
    X(I_Dup, 0x82)    /* duplicate a path */                                                       \
    X(I_Create, 0x83) /* create a file */                                                          \
    X(I_Open, 0x84)   /* open a path */                                                            \
    X(I_MakDir, 0x85) /* make a directory */                                                       \
    X(I_ChgDir, 0x86) /* change the data or execution directory */                                 \
    X(I_Delete, 0x87) /* delete a file */                                                          \
    X(I_Seek, 0x88)   /* set the file position */                                                  \
    X(I_Read, 0x89)   /* read bytes */                                                             \
    X(I_Write, 0x8A)  /* write bytes */                                                            \
    X(I_ReadLn, 0x8B) /* read a line (to CR) */                                                    \
    X(I_WritLn, 0x8C) /* write a line (to CR) */                                                   \
    X(I_GetStt, 0x8D) /* get status */                                                             \
    X(I_SetStt, 0x8E) /* set status */                                                             \
    X(I_Close, 0x8F)  /* close a path */                                                           \
    X(I_DeletX, 0x90) /* delete a file in the execution directory */

// The status codes: B of I$GetStt and I$SetStt.
#define OS9_STATUS_CODES(X)                                                                        \
    X(SS_Opt, 0x00)   /* the option section */                                                     \
    X(SS_Ready, 0x01) /* input ready */                                                            \
    X(SS_Size, 0x02)  /* file size */                                                              \
    X(SS_Reset, 0x03) /* restore the disk head */                                                  \
    X(SS_WTrk, 0x04)  /* write a track */                                                          \
    X(SS_Pos, 0x05)   /* file position */                                                          \
    X(SS_EOF, 0x06)   /* end of file reached */                                                    \
    X(SS_Link, 0x07)  /* link to a status routine */                                               \
    X(SS_ULink, 0x08) /* unlink the status routine */                                              \
    X(SS_Feed, 0x09)  /* tape feed */                                                              \
    X(SS_Frz, 0x0A)   /* freeze the DD. information */                                             \
    X(SS_SPT, 0x0B)   /* set sectors per track */                                                  \
    X(SS_SQD, 0x0C)   /* sequence down the disk */                                                 \
    X(SS_DCmd, 0x0D)  /* direct command to the device */                                           \
    X(SS_DevNm, 0x0E) /* the device name */                                                        \
    X(SS_FD, 0x0F)    /* the file descriptor */                                                    \
    X(SS_Ticks, 0x10) /* record lock wait */                                                       \
    X(SS_Lock, 0x11)  /* lock or release a record */                                               \
    X(SS_DStat, 0x12) /* display status */                                                         \
    X(SS_Joy, 0x13)   /* joystick */                                                               \
    X(SS_BlkRd, 0x14) /* block read */                                                             \
    X(SS_BlkWr, 0x15) /* block write */                                                            \
    X(SS_Reten, 0x16) /* retension a tape */                                                       \
    X(SS_WFM, 0x17)   /* write a file mark */                                                      \
    X(SS_RFM, 0x18)   /* read past a file mark */                                                  \
    X(SS_ELog, 0x19)  /* the error log */                                                          \
    X(SS_SSig, 0x1A)  /* send a signal when data is ready */                                       \
    X(SS_Relea, 0x1B) /* release the signal request */                                             \
    X(SS_Attr, 0x1C)  /* file attributes */                                                        \
    X(SS_FDInf, 0x20) /* the file descriptor of a sector number */                                 \
    X(SS_ScSiz, 0x26) /* screen size */

// The error codes: B after a call that returned with C set.
#define OS9_ERROR_CODES(X)                                                                         \
    X(E_PthFul, 200) /* path table full */                                                         \
    X(E_BPNum, 201)  /* bad path number */                                                         \
    X(E_Poll, 202)   /* interrupt polling table full */                                            \
    X(E_BMode, 203)  /* bad mode */                                                                \
    X(E_DevOvf, 204) /* device table full */                                                       \
    X(E_BMID, 205)   /* bad module ID */                                                           \
    X(E_DirFul, 206) /* module directory full */                                                   \
    X(E_MemFul, 207) /* memory full */                                                             \
    X(E_UnkSvc, 208) /* unknown service code */                                                    \
    X(E_ModBsy, 209) /* module busy */                                                             \
    X(E_BPAddr, 210) /* bad page address */                                                        \
    X(E_EOF, 211)    /* end of file */                                                             \
    X(E_NES, 213)    /* non-existing segment */                                                    \
    X(E_FNA, 214)    /* file not accessible: no permission */                                      \
    X(E_BPNam, 215)  /* bad path name */                                                           \
    X(E_PNNF, 216)   /* path name not found */                                                     \
    X(E_SLF, 217)    /* segment list full */                                                       \
    X(E_CEF, 218)    /* file already exists */                                                     \
    X(E_IBA, 219)    /* illegal block address */                                                   \
    X(E_HangUp, 220) /* carrier lost */                                                            \
    X(E_MNF, 221)    /* module not found */                                                        \
    X(E_DelSP, 223)  /* suicide attempt: returning the stack's memory */                           \
    X(E_IPrcID, 224) /* illegal process ID */                                                      \
    X(E_NoChld, 226) /* no children */                                                             \
    X(E_ISWI, 227)   /* illegal SWI code */                                                        \
    X(E_PrcAbt, 228) /* process aborted */                                                         \
    X(E_PrcFul, 229) /* process table full */                                                      \
    X(E_IForkP, 230) /* illegal fork parameter area */                                             \
    X(E_KwnMod, 231) /* known module */                                                            \
    X(E_BMCRC, 232)  /* bad module CRC */                                                          \
    X(E_USigP, 233)  /* unprocessed signal pending */                                              \
    X(E_NEMod, 234)  /* non-existing module */                                                     \
    X(E_BNam, 235)   /* bad name */                                                                \
    X(E_BMHP, 236)   /* bad module header parity */                                                \
    X(E_NoRam, 237)  /* no system RAM */                                                           \
    X(E_BPrcID, 238) /* bad process ID */                                                          \
    X(E_NoTask, 239) /* no task number */                                                          \
    X(E_Unit, 240)   /* illegal unit (drive) */                                                    \
    X(E_Sect, 241)   /* bad sector number */                                                       \
    X(E_WP, 242)     /* write protected */                                                         \
    X(E_CRC, 243)    /* bad check sum */                                                           \
    X(E_Read, 244)   /* read error */                                                              \
    X(E_Write, 245)  /* write error */                                                             \
    X(E_NotRdy, 246) /* device not ready */                                                        \
    X(E_Seek, 247)   /* seek error */                                                              \
    X(E_Full, 248)   /* media full */                                                              \
    X(E_BTyp, 249)   /* wrong type of media */                                                     \
    X(E_DevBsy, 250) /* device busy */                                                             \
    X(E_DIDC, 251)   /* disk ID changed */                                                         \
    X(E_Lock, 252)   /* record locked out */                                                       \
    X(E_Share, 253)  /* non-sharable file busy */                                                  \
    X(E_DeadLk, 254) /* I/O deadlock */

// The signals: B of F$Send.
#define OS9_SIGNAL_CODES(X)                                                                        \
    X(S_Kill, 0)   /* abort, cannot be intercepted */                                              \
    X(S_Wake, 1)   /* wake up a sleeping process */                                                \
    X(S_Abort, 2)  /* keyboard abort (C$QUIT) */                                                   \
    X(S_Intrpt, 3) /* keyboard interrupt (C$INTR) */

// The device types: the first byte of the option section.
#define OS9_DEVICE_TYPES(X)                                                                        \
    X(DT_SCF, 0)  /* sequential character file manager (terminals) */                              \
    X(DT_RBF, 1)  /* random block file manager (disks) */                                          \
    X(DT_Pipe, 2) /* pipe file manager */

// The module header: the sync bytes, then offsets from the first of them.
#define OS9_MODULE_HEADER(X)                                                                       \
    X(M_ID1, 0x87) /* the sync bytes */                                                            \
    X(M_ID2, 0xCD)                                                                                 \
    X(M_ID, 0x00)     /* sync bytes (2) */                                                         \
    X(M_Size, 0x02)   /* module size (2) */                                                        \
    X(M_Name, 0x04)   /* offset of the name (2) */                                                 \
    X(M_Type, 0x06)   /* type (high nibble) and language (low nibble) */                           \
    X(M_Revs, 0x07)   /* attributes (high nibble) and revision (low nibble) */                     \
    X(M_Parity, 0x08) /* header parity */                                                          \
    X(M_IDSize, 0x09) /* size of the part common to every module */                                \
    X(M_Exec, 0x09)   /* offset of the entry (2) */                                                \
    X(M_Mem, 0x0B)    /* permanent storage size (2) */                                             \
    X(M_Mode, 0x0D)   /* a driver's mode byte */                                                   \
    X(M_FMgr, 0x09)   /* offset of the file manager's name (2) */                                  \
    X(M_PDev, 0x0B)   /* offset of the driver's name (2) */                                        \
    X(M_Port, 0x0D)   /* port address (3) */                                                       \
    X(M_Opt, 0x10)    /* size of the option section */                                             \
    X(M_DTyp, 0x11)   /* device type, the option section's first byte */

// Module types and languages (M$Type), attributes and revision (M$Revs).
#define OS9_MODULE_TYPES(X)                                                                        \
    X(Prgrm, 0x10) /* program */                                                                   \
    X(Sbrtn, 0x20) /* subroutine */                                                                \
    X(Multi, 0x30) /* multi-module */                                                              \
    X(Data, 0x40)  /* data */                                                                      \
    X(Systm, 0xC0) /* system module */                                                             \
    X(FlMgr, 0xD0) /* file manager */                                                              \
    X(Drivr, 0xE0) /* device driver */                                                             \
    X(Devic, 0xF0) /* device descriptor */                                                         \
    X(TypeMask, 0xF0)                                                                              \
    X(Objct, 0x01)    /* 6809 object code */                                                       \
    X(ICode, 0x02)    /* BASIC09 I-code */                                                         \
    X(PCode, 0x03)    /* Pascal P-code */                                                          \
    X(CCode, 0x04)    /* C I-code */                                                               \
    X(CblCode, 0x05)  /* COBOL I-code */                                                           \
    X(FrtnCode, 0x06) /* FORTRAN I-code */                                                         \
    X(LangMask, 0x0F)                                                                              \
    X(ReEnt, 0x80) /* reentrant */                                                                 \
    X(AttrMask, 0xF0)                                                                              \
    X(RevsMask, 0x0F)

// Access modes (A of I$Open, I$Create, I$ChgDir, I$MakDir) and file
// attributes, which use the same bits.
#define OS9_ACCESS_MODES(X)                                                                        \
    X(READ_, 0b00000001)  /* owner read */                                                         \
    X(WRITE_, 0b00000010) /* owner write */                                                        \
    X(UPDAT_, READ_ | WRITE_)                                                                      \
    X(EXEC_, 0b00000100)  /* owner execute (a mode: the execution directory) */                    \
    X(PREAD_, 0b00001000) /* public read */                                                        \
    X(PWRIT_, 0b00010000) /* public write */                                                       \
    X(PEXEC_, 0b00100000) /* public execute */                                                     \
    X(SHARE_, 0b01000000) /* non-sharable: one path at a time */                                   \
    X(DIR_, 0b10000000)   /* directory */

// Every list that asm/os9defs.inc has too.
#define OS9_SHARED_NAMES(X)                                                                        \
    OS9_SERVICE_CODES(X)                                                                           \
    OS9_STATUS_CODES(X)                                                                            \
    OS9_ERROR_CODES(X)                                                                             \
    OS9_SIGNAL_CODES(X)                                                                            \
    OS9_DEVICE_TYPES(X)                                                                            \
    OS9_MODULE_HEADER(X)                                                                           \
    OS9_MODULE_TYPES(X)                                                                            \
    OS9_ACCESS_MODES(X)

namespace os9_names {
#define OS9_DEFINE_NAME(name, value) inline constexpr int name = value;
OS9_SHARED_NAMES(OS9_DEFINE_NAME)
#undef OS9_DEFINE_NAME

// The runner's fixed memory layout: the system direct page's pointers (as
// OS-9 names them) and where the runner puts its tables and the program.
inline constexpr int D_FMBM = 0x0020;   // the free-page bitmap: start, end (2+2)
inline constexpr int D_MLIM = 0x0024;   // the upper limit of usable memory (2)
inline constexpr int D_ModDir = 0x0026; // the module directory: start, end (2+2)
inline constexpr int D_PrcDBT = 0x0049; // the process descriptor table's page (2)
inline constexpr int free_page_bitmap = 0x0200;
inline constexpr int free_page_bitmap_end = 0x0220;
inline constexpr int module_directory = 0x0300;
inline constexpr int module_directory_end = 0x0400;
inline constexpr int module_start = 0x0800; // the program's module
inline constexpr int usable_end = 0xFA00;   // above it: the device entries
inline constexpr int image_end = 0x10000;

struct named_value {
    const char* name;
    int value;
};

// The names the list macros give, for the check against asm/os9defs.inc.
#define OS9_NAMED_VALUE(name, value) named_value{#name, value},
inline constexpr named_value shared_names[] = {OS9_SHARED_NAMES(OS9_NAMED_VALUE)};
#undef OS9_NAMED_VALUE
} // namespace os9_names
