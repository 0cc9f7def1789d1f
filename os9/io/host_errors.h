// The OS-9 error codes that host failures are reported with: what a host
// call's errno means for an OS-9 program, for opens, reads and writes.
#pragma once

// A host open, create or directory change that failed with the errno.
int open_error_code(int host_errno);
// A host read that failed with the errno (the end of a file is no failure).
int read_error_code(int host_errno);
// A host write or flush that failed with the errno.
int write_error_code(int host_errno);
