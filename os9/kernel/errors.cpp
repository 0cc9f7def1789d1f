// The OS-9 error texts and F$PErr, which writes the line for a code on
// path 2. Codes 10-80 are the language runtime's errors, marked with $AD.
#include <cstdio>

#include "os9/io/error_output.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"

// clang-format off
const char* const error_messages[256] = {
    "", "", "", "", "", "", "", "", "", "",                   // 0-9
    "\xAD Unrecognized Symbol",                               // 10
    "\xAD Excessive Verbage (too many keywords or symbols)",  // 11
    "\xAD Illegal Statement Construction",                    // 12
    "\xAD I-code Overflow (need more workspace memory)",      // 13
    "\xAD Illegal Channel Reference (bad path number given)", // 14
    "\xAD Illegal Mode (Read/Write/Update/Dir only)",         // 15
    "\xAD Illegal Number",                                    // 16
    "\xAD Illegal Prefix",                                    // 17
    "\xAD Illegal Operand",                                   // 18
    "\xAD Illegal Operator",                                  // 19
    "\xAD Illegal Record Field Name",                         // 20
    "\xAD Illegal Dimension",                                 // 21
    "\xAD Illegal Literal",                                   // 22
    "\xAD Illegal Relational",                                // 23
    "\xAD Illegal Type Suffix",                               // 24
    "\xAD Too-Large Dimension",                               // 25
    "\xAD Too-Large Line Number",                             // 26
    "\xAD Missing Assignment Statement",                      // 27
    "\xAD Missing Path Number",                               // 28
    "\xAD Missing Comma",                                     // 29
    "\xAD Missing Dimension",                                 // 30
    "\xAD Missing DO Statement",                              // 31
    "\xAD Memory Full (need more workspace memory)",          // 32
    "\xAD Missing GOTO",                                      // 33
    "\xAD Missing Left Parenthesis",                          // 34
    "\xAD Missing Line Reference",                            // 35
    "\xAD Missing Operand",                                   // 36
    "\xAD Missing Right Parenthesis",                         // 37
    "\xAD Missing THEN statement",                            // 38
    "\xAD Missing TO",                                        // 39
    "\xAD Missing Variable Reference",                        // 40
    "\xAD No Ending Quote",                                   // 41
    "\xAD Too Many Subscripts",                               // 42
    "\xAD Unknown Procedure",                                 // 43
    "\xAD Multiply-Defined Procedure",                        // 44
    "\xAD Divide by Zero",                                    // 45
    "\xAD Operand Type Mismatch",                             // 46
    "\xAD String Stack Overflow",                             // 47
    "\xAD Unimplemented Routine",                             // 48
    "\xAD Undefined Variable",                                // 49
    "\xAD Floating Overflow",                                 // 50
    "\xAD Line with Compiler Error",                          // 51
    "\xAD Value out of Range for Destination",                // 52
    "\xAD Subroutine Stack Overflow",                         // 53
    "\xAD Subroutine Stack Underflow",                        // 54
    "\xAD Subscript out of Range",                            // 55
    "\xAD Parameter Error",                                   // 56
    "\xAD System Stack Overflow",                             // 57
    "\xAD I/O Type Mismatch",                                 // 58
    "\xAD I/O Numeric Input Format Bad",                      // 59
    "\xAD I/O Conversion: Number out of Range",               // 60
    "\xAD Illegal Input Format",                              // 61
    "\xAD I/O Format Repeat Error",                           // 62
    "\xAD I/O Format Syntax Error",                           // 63
    "\xAD Illegal Path Number",                               // 64
    "\xAD Wrong Number of Subscripts",                        // 65
    "\xAD Non-Record-Type Operand",                           // 66
    "\xAD Illegal Argument",                                  // 67
    "\xAD Illegal Control Structure",                         // 68
    "\xAD Unmatched Control Structure",                       // 69
    "\xAD Illegal FOR Variable",                              // 70
    "\xAD Illegal Expression Type",                           // 71
    "\xAD Illegal Declarative Statement",                     // 72
    "\xAD Array Size Overflow",                               // 73
    "\xAD Undefined Line Number",                             // 74
    "\xAD Multiply-Defined Line Number",                      // 75
    "\xAD Multiply-Defined Variable",                         // 76
    "\xAD Illegal Input Variable",                            // 77
    "\xAD Seek Out of Range",                                 // 78
    "\xAD Missing Data Statement",                            // 79
    "\xAD Print Buffer Overflow",                             // 80
    "", "", "", "", "", "", "", "", "", "",                   // 81-90
    "", "", "", "", "", "", "", "", "", "",                   // 91-100
    "", "", "", "", "", "", "", "", "", "",                   // 101-110
    "", "", "", "", "", "", "", "", "", "",                   // 111-120
    "", "", "", "", "", "", "", "", "", "",                   // 121-130
    "", "", "", "", "", "", "", "", "", "",                   // 131-140
    "", "", "", "", "", "", "", "", "", "",                   // 141-150
    "", "", "", "", "", "", "", "", "", "",                   // 151-160
    "", "", "", "", "", "", "", "", "", "",                   // 161-170
    "", "", "", "", "", "", "", "", "", "",                   // 171-180
    "", "", "", "", "", "", "", "", "", "",                   // 181-190
    "", "", "", "", "", "", "", "", "",                       // 191-199
    "- Path Table Full",                                      // 200
    "- Illegal Path Number",                                  // 201
    "- Interrupt Polling Table Full",                         // 202
    "- Illegal Mode",                                         // 203
    "- Device Table Full",                                    // 204
    "- Illegal Module Header",                                // 205
    "- Module Directory Full",                                // 206
    "- Memory Full",                                          // 207
    "- Illegal Service Request",                              // 208
    "- Module Busy",                                          // 209
    "- Boundary Error",                                       // 210
    "- End of File",                                          // 211
    "- Returning non-allocated memory",                       // 212
    "- Non-existing Segment",                                 // 213
    "- No Permission",                                        // 214
    "- Bad Path Name",                                        // 215
    "- Path Name Not Found",                                  // 216
    "- Segment List Full",                                    // 217
    "- File Already Exists",                                  // 218
    "- Illegal Block Address",                                // 219
    "- Phone Hangup-Data Carrier Detect lost",                // 220
    "- Module Not Found",                                     // 221
    "",                                                       // 222
    "- Suicide Attempt",                                      // 223
    "- Illegal Process Number",                               // 224
    "",                                                       // 225
    "- No Children",                                          // 226
    "- Illegal SWI Code",                                     // 227
    "- Process Aborted",                                      // 228
    "- Process Table Full",                                   // 229
    "- Illegal Parameter Area",                               // 230
    "- Known module",                                         // 231
    "- Incorrect Module CRC",                                 // 232
    "- Signal Error",                                         // 233
    "- Non-existent Module",                                  // 234
    "- Bad Name",                                             // 235
    "- Bad Module Header",                                    // 236
    "- System Ram Full",                                      // 237
    "- Unknown Process ID",                                   // 238
    "- No task number available",                             // 239
    "- Unit Error",                                           // 240
    "- Sector Error",                                         // 241
    "- Write Protect",                                        // 242
    "- CRC Error",                                            // 243
    "- Read Error",                                           // 244
    "- Write Error",                                          // 245
    "- Not Ready",                                            // 246
    "- Seek Error",                                           // 247
    "- Media Full",                                           // 248
    "- Wrong Type",                                           // 249
    "- Device Busy",                                          // 250
    "- Disk ID Change",                                       // 251
    "- Record is locked-out",                                 // 252
    "- Non-sharable file busy",                               // 253
    "- I/O Deadlock Error",                                   // 254
    "",                                                       // 255
};
// clang-format on

void os9::f_perr() {
    // Room for the longest line with plenty to spare: the text of code 14 is 51 bytes long, and
    // with "ERROR #14 " before it and the carriage return and terminating zero after it the line
    // takes 63 bytes. A three-digit code makes the prefix 11 bytes, so a text in the table may be
    // at most 115 bytes long. That limit matters because snprintf returns the length the full line
    // would have had, not the length it stored, and that number goes straight to writln as the
    // count of bytes to take from this buffer.
    char line[128];
    // The code is taken from b, not from an argument, so a caller inside the runner stores it
    // there first; report_command_error() also puts the old value back afterwards. The table has
    // an entry for each value of a byte, and codes without a text hold an empty string, not a null
    // pointer, so %s has a string to print for them too. Code 216 gives "ERROR #216 - Path Name
    // Not Found" and a carriage return, 33 bytes; code 100 gives just "ERROR #100 ", with its
    // trailing space, and the carriage return, 12 bytes.
    int length = snprintf(line, sizeof line, "ERROR #%d %s\r", b, error_messages[b]);
    // The counterpart of the error_output_seen() test in report_command_error(), which returns
    // without a line of its own when that test holds. The note is made before path 2 is looked at,
    // so it does not depend on whether the path is open or whether the write succeeds. The
    // constructor calls forget_error_output() for a new run, so a note made here counts from that
    // point on.
    note_error_output();
    // The line goes to whatever path 2 refers to at this moment, not straight to the host's
    // stderr, so a program that has put another file on path 2 gets the message there. With path 2
    // closed the entry is null and the line is dropped. The length counts the carriage return,
    // which ends a line in OS-9, but not the terminating zero. The result of writln is not looked
    // at, and b and the carry flag are not set here for a failed write. Callers that add an
    // explanation with fprintf(stderr) first call sync() on path 2, to keep this line ahead of
    // theirs.
    if (paths[2]) paths[2]->writln(reinterpret_cast<const uint8_t*>(line), length);
}
