// The terminal device: OS-9 character I/O on host stdio streams, in the
// host's own line mode. Lines read end in CR instead of LF; lines written
// get an LF after their CR.
#pragma once

#include <cstdio>

#include "os9/io/devdrvr.h"
#include "os9/io/fdstream.h"

class fdterm;

class devterm : public devdrvr {
public:
    char* host_path;

    devterm(const char* name, const char* host_path);
    ~devterm() override;

    fdes* open(const char* name, int mode, int create) override;
    // A path on a stream that is already open (the host's standard streams).
    fdterm* wrap_stream(FILE* stream);
};

class fdterm : public fdstream {
public:
    using fdstream::fdstream;

    int readln(uint8_t* buffer, int count) override;
    void getstt(os9& machine) override;
    void setstt(os9& machine) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;
};
