// Terminal paths: the host's standard streams and /dev/tty.
#include "os9/io/devterm.h"

#include <cstring>
#include <sys/stat.h>

#include "os9/kernel/os9.h"

devterm::devterm(const char* name, const char* host_path)
    : devdrvr(name), host_path(new char[strlen(host_path) + 1]) {
    strcpy(this->host_path, host_path);
}

devterm::~devterm() {
    delete[] host_path;
}

// The terminal is opened for what the path is to do, so that what a program
// writes to /term reaches the terminal.
fdes* devterm::open(const char*, int mode, int) {
    const char* stdio_mode = (mode & 3) == 3 ? "r+" : (mode & 3) == 2 ? "w" : "r";
    FILE* stream = fopen(host_path, stdio_mode);
    return stream ? new fdterm(this, stream) : nullptr;
}

fdterm* devterm::wrap_stream(FILE* stream) {
    // Forked processes share the host's standard input: from a pipe or a
    // terminal none of them may take more bytes than it hands to its program.
    // A regular file is realigned by sync() before a fork instead.
    struct stat info;
    if (stream == stdin && (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)))
        setvbuf(stream, nullptr, _IONBF, 0);
    return new fdterm(this, stream);
}

int fdterm::readln(uint8_t* buffer, int count) {
    return read_line(stream, buffer, count, true);
}

// Bytes the host refuses are reported, with the count that went out.
int fdterm::write(const uint8_t* buffer, int count) {
    size_t written = fwrite(buffer, 1, static_cast<size_t>(count), stream);
    if (written < static_cast<size_t>(count)) error = 245;
    return static_cast<int>(written);
}

int fdterm::writln(const uint8_t* buffer, int count) {
    int written = 0;
    while (written < count) {
        uint8_t ch = buffer[written];
        if (fputc(ch, stream) == EOF || (ch == '\r' && fputc('\n', stream) == EOF)) {
            error = 245;
            break;
        }
        written++;
        if (ch == '\r') break;
    }
    return written;
}

void fdterm::getstt(os9& machine) {
    switch (machine.b) {
    case 0: { // SS.Opt: a sequential character device
        uint8_t area[32] = {};
        area[8] = 24;    // lines per page
        area[9] = 0x08;  // backspace
        area[10] = 0x7F; // delete line
        area[11] = 0x0D; // end of record
        area[12] = 0x04; // end of file
        write_option_area(machine, area);
        break;
    }
    case 0x26: // SS.ScSiz
        machine.x = 80;
        break;
    default: machine.set_error(208);
    }
}

void fdterm::setstt(os9& machine) {
    switch (machine.b) {
    case 0: // SS.Opt
    case 2: // SS.Size
        break;
    default: machine.set_error(208);
    }
}
