// The host's standard streams under paths 0-2. A stream that is closed
// when os9run starts, or whose last path the program closes, keeps its
// host number taken by a stand-in on which the stream's own operation
// fails, so that no file opened later gets the number and nothing meant
// for the stream lands in that file.
#pragma once

#include <cstdio>

// Before anything opens a host file: stand-ins for the closed ones.
void hold_standard_streams();
// stream is stdin, stdout or stderr.
bool is_standard_stream(const FILE* stream);
// A standard stream that is closed for the program.
bool standard_stream_closed(const FILE* stream);
// The last use of a standard stream's path: its buffered output goes out,
// then the host stream is closed and its number held. 0 or the OS-9 code
// of a failed flush.
int close_standard_stream(FILE* stream);

// A write to standard output or error failed with the errno; every process
// of the run records it for the end of the run. A reader that left (EPIPE)
// is no failure of the run's.
void note_standard_output_failure(const FILE* stream, int host_errno);
// At the end of the run's top process: standard output and error flushed.
// False after one message when a write to either failed in any process of
// the run.
bool standard_output_intact();
