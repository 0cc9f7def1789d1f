// Host pipes as OS-9 paths.
#include "os9/io/devpipe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "os9/defs.h"
#include "os9/io/host_errors.h"
#include "os9/io/status_machine.h"

using namespace os9_names;

namespace {

// A write to a pipe that no process reads any more fails with EPIPE; the
// SIGPIPE that comes with it is not the program's end but an error of its
// write, so it is taken off again (unless one was pending before).
ssize_t write_without_broken_pipe_signal(int fd, const void* buffer, size_t count) {
    sigset_t pipe_signal, before, pending;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal, &before);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    ssize_t written = ::write(fd, buffer, count);
    int saved = errno;
    if (written < 0 && errno == EPIPE && !was_pending) {
        const timespec no_wait{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return written;
}

} // namespace

devpipe::devpipe(const char* name) : devdrvr(name) {}

fdes* devpipe::open(const char*, int, int) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    FILE* stream = fdopen(fds[0], "r");
    if (!stream) {
        ::close(fds[0]);
        ::close(fds[1]);
        return nullptr;
    }
    // No reading ahead: a forked process that shares the pipe finds every
    // byte this one has not handed to its program, and a block read can take
    // what has arrived without waiting for more.
    setvbuf(stream, nullptr, _IONBF, 0);
    return new fdpipe(this, fds, stream);
}

fdpipe::fdpipe(devdrvr* device, const int (&fds)[2], FILE* stream)
    : fds{fds[0], fds[1]}, stream(stream) {
    this->device = device;
    refs = 1;
}

int fdpipe::close_last() {
    if (stream) fclose(stream);
    if (fds[1] >= 0) ::close(fds[1]);
    return 0;
}

// The host reports end of file only when no process holds the write end. A
// reader that never wrote lets go of its own copy, so it sees the end once
// the writers are done; a process that wrote first keeps it, so it can still
// read back what it wrote itself.
void fdpipe::give_up_write_end() {
    if (fds[1] >= 0 && writer != getpid()) {
        ::close(fds[1]);
        fds[1] = -1;
    }
}

// And the host refuses a write only when no process holds the read end: a
// writer to a pipe that other processes share lets go of its own copy unless
// it has read, so that its writes fail once the readers are gone instead of
// waiting for ever.
void fdpipe::give_up_read_end() {
    if (stream && shared && reader != getpid()) {
        fclose(stream);
        stream = nullptr;
        fds[0] = -1;
    }
}

// A process that gave up the read end reads nothing more from the pipe.
bool fdpipe::can_read() {
    reader = getpid();
    give_up_write_end();
    flush_waiting_output();
    if (stream) return true;
    error = E_EOF;
    return false;
}

// What has arrived, up to count bytes; waits only while the pipe is empty.
int fdpipe::read(uint8_t* buffer, int count) {
    if (!can_read()) return -1;
    ssize_t got = count > 0 ? ::read(fds[0], buffer, static_cast<size_t>(count)) : 0;
    if (got <= 0) {
        error = got < 0 ? read_error_code(errno) : E_EOF;
        return -1;
    }
    return static_cast<int>(got);
}

int fdpipe::readln(uint8_t* buffer, int count) {
    if (!can_read()) return -1;
    return read_line(stream, buffer, count, false);
}

ssize_t fdpipe::put(const uint8_t* buffer, size_t count) const {
    if (shared) return write_without_broken_pipe_signal(fds[1], buffer, count);
    int flags = fcntl(fds[1], F_GETFL);
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    ssize_t written = ::write(fds[1], buffer, count);
    int saved = errno;
    fcntl(fds[1], F_SETFL, flags);
    errno = saved;
    return written;
}

// A pipe that no process can read any more, or that is full while this
// process alone holds it, refuses the bytes with E$Write, as OS-9's pipe
// manager does; the count is what went in before.
int fdpipe::write(const uint8_t* buffer, int count) {
    writer = getpid();
    give_up_read_end();
    if (fds[1] < 0) {
        error = E_Write;
        return 0;
    }
    int written = 0;
    while (written < count) {
        ssize_t n = put(buffer + written, static_cast<size_t>(count - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = E_Write;
            break;
        }
        written += static_cast<int>(n);
    }
    return written;
}

// One host write per line, so a line reaches a reader in one piece.
int fdpipe::writln(const uint8_t* buffer, int count) {
    const void* cr = memchr(buffer, '\r', static_cast<size_t>(count));
    int length = cr ? static_cast<int>(static_cast<const uint8_t*>(cr) - buffer) + 1 : count;
    return write(buffer, length);
}

void fdpipe::getstt(status_machine& machine) {
    if (machine.register_b() == SS_Ready) return report_ready(machine, fds[0]);
    if (machine.register_b() != SS_Opt) {
        machine.set_error(E_UnkSvc);
        return;
    }
    uint8_t area[32] = {};
    area[0] = DT_Pipe;
    write_option_area(machine, area);
}

void fdpipe::setstt(status_machine& machine) {
    if (machine.register_b() != SS_Size) machine.set_error(E_UnkSvc);
}

// Neither end is buffered: nothing to bring in line. A fork is coming, so
// from now on another process may hold the pipe.
void fdpipe::sync() {
    shared = true;
}
