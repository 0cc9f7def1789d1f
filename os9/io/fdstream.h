// Paths on a host stdio stream: the stream is the descriptor's own and is
// closed with its last use. Host files and the terminal build on this.
#pragma once

#include <cstdio>

#include "os9/io/fdes.h"

class fdstream : public fdes {
public:
    FILE* stream;

    fdstream(devdrvr* device, FILE* stream);

    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    int seek(uint32_t position) override;
    void sync() override;
    int flush() override;

protected:
    // 0, or the OS-9 code of output that did not reach the host.
    int close_last() override;
    // The OS-9 code for a host write that failed now (errno); kept in error.
    int write_failed();
};
