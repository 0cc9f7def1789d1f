// Path descriptors: one open OS-9 path, shared with a use count by the
// path-table slots that refer to it.
#pragma once

#include <cstdint>
#include <cstdio>

class devdrvr;
class status_machine;

class fdes {
public:
    devdrvr* device = nullptr;
    int refs = 0;
    int error = 0;

    fdes() = default;
    fdes(const fdes&) = delete;
    fdes& operator=(const fdes&) = delete;

    // Drops one use; the last one closes the path (close_last): 0, or the
    // OS-9 code of what failed then.
    int close();
    // Slot order as the runner's services know it.
    virtual int read(uint8_t* buffer, int count) = 0;
    virtual int readln(uint8_t* buffer, int count) = 0;
    virtual void getstt(status_machine& machine);
    virtual void setstt(status_machine& machine);
    virtual int seek(uint32_t position);
    virtual int write(const uint8_t* buffer, int count) = 0;
    virtual int writln(const uint8_t* buffer, int count) = 0;
    virtual ~fdes() = default;
    // Brings host buffers in line with the host file before a fork, so that
    // parent and child neither write buffered output twice nor read stale input.
    virtual void sync() {}
    // Sends buffered output to the host: 0, or the OS-9 code of the failure
    // (kept in error, the host's errno in host_errno).
    virtual int flush() { return 0; }
    // The host file the path writes to, for a message about lost output;
    // nullptr when there is none to name.
    virtual const char* host_name() const { return nullptr; }
    int host_errno = 0;

protected:
    // What the path's last close does besides dropping the use.
    virtual int close_last() { return 0; }
    // The last line read ended in a real CR: an LF right after it belongs to it.
    bool last_was_cr = false;

    // Status code 0: the 32-byte option area, written at X with the
    // machine's byte writes (addresses wrap at 64 KiB); and read back from
    // there for I$SetStt.
    static void write_option_area(status_machine& machine, const uint8_t (&area)[32]);
    static void read_option_area(status_machine& machine, uint8_t (&area)[32]);
    // SS.Ready on a terminal or pipe read from fd: B = the bytes waiting
    // (at most 255), or 246 (not ready) when none are.
    static void report_ready(status_machine& machine, int fd);
    // I$ReadLn on a stream: bytes up to and including a CR, at most count;
    // -1 with error 211 at end of file. Host lines end in LF, so a path on
    // the host's line mode has its LF read as CR, and a host line ending in
    // CR LF is one line.
    int read_line(FILE* stream, uint8_t* buffer, int count, bool lf_is_cr);
    // The code of a read on stream that gave nothing: 211 at the end of the
    // file, else the host's failure (the stream's error indicator cleared).
    static int failed_read(FILE* stream);
};

// Output the host still buffers (paths 1 and 2 above all) goes out before
// the process may wait, for input, a child or time, so that a prompt shows
// before its answer is typed.
void flush_waiting_output();
// Since the last flush_waiting_output no service has run that may have
// buffered output: a signal may end the process at once without losing
// any (async-signal-safe). Every service call starts with output_may_follow.
bool output_all_flushed();
void output_may_follow();
