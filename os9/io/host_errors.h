// The OS-9 error codes that host failures are reported with: what a host
// call's errno means for an OS-9 program, for opens, reads and writes.
#pragma once

namespace os9_error {
constexpr int path_table_full = 200; // E$PthFul
constexpr int bad_path_name = 215;   // E$BPNam
constexpr int no_permission = 214;   // E$FNA
constexpr int not_found = 216;       // E$PNNF
constexpr int exists = 218;          // E$CEF
constexpr int end_of_file = 211;     // E$EOF
constexpr int write_protect = 242;   // E$WP
constexpr int read_error = 244;      // E$Read
constexpr int write_error = 245;     // E$Write
constexpr int media_full = 248;      // E$Full
} // namespace os9_error

// A host open, create or directory change that failed with the errno.
int open_error_code(int host_errno);
// A host read that failed with the errno (the end of a file is no failure).
int read_error_code(int host_errno);
// A host write or flush that failed with the errno.
int write_error_code(int host_errno);
