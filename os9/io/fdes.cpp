// Base behaviour of a path descriptor: use counting, no status services and
// no positioning.
#include "os9/io/fdes.h"

#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>

#include "os9/defs.h"
#include "os9/io/host_errors.h"

#include "os9/io/status_machine.h"

using namespace os9_names;

int fdes::close() {
    // close_last runs while the use is still counted. With two slots on one path, the first close
    // gives 0 and the second gives the result of close_last.
    int code = refs == 1 ? close_last() : 0;
    refs--;
    return code;
}

void fdes::getstt(status_machine& machine) {
    machine.set_error(E_UnkSvc);
}

void fdes::setstt(status_machine& machine) {
    machine.set_error(E_UnkSvc);
}

int fdes::seek(uint32_t) {
    return -1;
}

void fdes::write_option_area(status_machine& machine, const uint8_t (&area)[32]) {
    // The address is cut to 16 bits: with X at FFF0 hex, offset 16 lands at address 0.
    for (int offset = 0; offset < 32; offset++)
        machine.write_byte(static_cast<uint16_t>(machine.register_x() + offset), area[offset]);
}

void fdes::read_option_area(status_machine& machine, uint8_t (&area)[32]) {
    for (int offset = 0; offset < 32; offset++)
        area[offset] = machine.read_byte(static_cast<uint16_t>(machine.register_x() + offset));
}

int fdes::failed_read(FILE* stream) {
    if (!ferror(stream)) return E_EOF;
    // Kept at once, before another library call can change errno.
    int host_error = errno;
    clearerr(stream);
    return read_error_code(host_error);
}

int fdes::read_line(FILE* stream, uint8_t* buffer, int count, bool lf_is_cr) {
    if (feof(stream)) {
        error = E_EOF;
        return -1;
    }
    int stored = 0;
    while (stored < count) {
        int ch = fgetc(stream);
        if (ch == EOF) break;
        if (lf_is_cr) {
            // last_was_cr outlives the call: "ab" CR LF gives "ab" CR now, and the next call drops
            // the LF. It is set from the byte as read, before LF becomes CR, so two LFs in a row
            // still give two lines.
            bool lf_after_cr = ch == '\n' && last_was_cr;
            last_was_cr = ch == '\r';
            if (lf_after_cr) continue;
            if (ch == '\n') ch = '\r';
        }
        buffer[stored++] = static_cast<uint8_t>(ch);
        if (ch == '\r') break;
    }
    // A last line without an ending is returned as it is; only a call that stored nothing reports
    // the end or a failure.
    if (stored == 0) {
        error = failed_read(stream);
        return -1;
    }
    return stored;
}

namespace {
volatile sig_atomic_t all_flushed = 0;
} // namespace

// Output that cannot go out now will not go out later either: the process
// counts as flushed whatever the flush gave.
void flush_waiting_output() {
    fflush(nullptr);
    // Set after the flush, so a signal arriving during it still finds 0.
    all_flushed = 1;
}

bool output_all_flushed() {
    return all_flushed != 0;
}

void output_may_follow() {
    all_flushed = 0;
}

void fdes::report_ready(status_machine& machine, int fd) {
    int waiting = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) {
        machine.set_error(E_NotRdy);
        return;
    }
    // B holds one byte: 300 waiting bytes are reported as 255, where a plain cast would give 44.
    machine.register_b() = static_cast<uint8_t>(waiting > 255 ? 255 : waiting);
}
