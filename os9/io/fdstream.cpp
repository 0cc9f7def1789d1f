// What every path on a host stdio stream does alike.
#include "os9/io/fdstream.h"

#include <cerrno>
#include <stdio_ext.h>

#include "os9/io/host_errors.h"

fdstream::fdstream(devdrvr* device, FILE* stream) : stream(stream) {
    this->device = device;
    refs = 1;
}

// Data still buffered goes out at the close, and a failure to write it is
// the close's failure.
int fdstream::close_last() {
    int code = flush();
    if (fclose(stream) != 0 && code == 0) code = write_failed();
    return code;
}

int fdstream::read(uint8_t* buffer, int count) {
    size_t got = fread(buffer, 1, static_cast<size_t>(count), stream);
    if (got == 0) {
        error = failed_read(stream);
        return -1;
    }
    return static_cast<int>(got);
}

int fdstream::readln(uint8_t* buffer, int count) {
    return read_line(stream, buffer, count, false);
}

// A flush that fails is the seek's failure; the position moves all the same.
int fdstream::seek(uint32_t position) {
    int code = flush();
    fseek(stream, static_cast<long>(position), SEEK_SET);
    return code ? -1 : 0;
}

void fdstream::sync() {
    fflush(stream);
}

int fdstream::flush() {
    if (!__fwritable(stream) || fflush(stream) == 0) return 0;
    return write_failed();
}

int fdstream::write_failed() {
    host_errno = errno;
    return error = write_error_code(host_errno);
}
