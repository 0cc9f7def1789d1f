// Host pipes as OS-9 paths.
#include "os9/io/devpipe.h"

#include <cstring>
#include <unistd.h>

#include "os9/kernel/os9.h"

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

int fdpipe::close() {
    if (refs == 1) {
        fclose(stream);
        if (fds[1] >= 0) ::close(fds[1]);
    }
    refs--;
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

// What has arrived, up to count bytes; waits only while the pipe is empty.
int fdpipe::read(uint8_t* buffer, int count) {
    give_up_write_end();
    flush_waiting_output();
    ssize_t got = count > 0 ? ::read(fds[0], buffer, static_cast<size_t>(count)) : 0;
    if (got <= 0) {
        error = 211;
        return -1;
    }
    return static_cast<int>(got);
}

int fdpipe::readln(uint8_t* buffer, int count) {
    give_up_write_end();
    flush_waiting_output();
    return read_line(stream, buffer, count, false);
}

int fdpipe::write(const uint8_t* buffer, int count) {
    writer = getpid();
    ssize_t written = ::write(fds[1], buffer, static_cast<size_t>(count));
    if (written < 0) { // a refused write is reported, not passed on as a count
        error = 245;
        return 0;
    }
    return static_cast<int>(written);
}

// One host write per line, so a line reaches a reader in one piece.
int fdpipe::writln(const uint8_t* buffer, int count) {
    const void* cr = memchr(buffer, '\r', static_cast<size_t>(count));
    int length = cr ? static_cast<int>(static_cast<const uint8_t*>(cr) - buffer) + 1 : count;
    return write(buffer, length);
}

void fdpipe::getstt(os9& machine) {
    if (machine.b == 1) return report_ready(machine, fds[0]); // SS.Ready
    if (machine.b != 0) {                                     // only SS.Opt and SS.Ready
        machine.set_error(208);
        return;
    }
    uint8_t area[32] = {};
    area[0] = 2; // pipe
    write_option_area(machine, area);
}

void fdpipe::setstt(os9& machine) {
    if (machine.b != 2) // only SS.Size, which changes nothing
        machine.set_error(208);
}

// Neither end is buffered: nothing to bring in line.
void fdpipe::sync() {}
