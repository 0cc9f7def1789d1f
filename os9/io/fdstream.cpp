// What every path on a host stdio stream does alike.
#include "os9/io/fdstream.h"

fdstream::fdstream(devdrvr* device, FILE* stream) : stream(stream) {
    this->device = device;
    refs = 1;
}

int fdstream::close() {
    if (refs == 1) fclose(stream);
    refs--;
    return 0;
}

int fdstream::read(uint8_t* buffer, int count) {
    size_t got = fread(buffer, 1, static_cast<size_t>(count), stream);
    if (got == 0) {
        error = 211;
        return -1;
    }
    return static_cast<int>(got);
}

int fdstream::readln(uint8_t* buffer, int count) {
    return read_line(stream, buffer, count, false);
}

int fdstream::seek(uint32_t position) {
    fflush(stream);
    fseek(stream, static_cast<long>(position), SEEK_SET);
    return 0;
}

void fdstream::sync() {
    fflush(stream);
}
