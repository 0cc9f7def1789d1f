// The pipe device: every open makes a new host pipe whose descriptor holds
// both ends. Shared by I$Dup within a process and by F$Fork between processes.
#pragma once

#include <cstdio>
#include <sys/types.h>

#include "os9/io/devdrvr.h"
#include "os9/io/fdes.h"

class devpipe : public devdrvr {
public:
    explicit devpipe(const char* name);

    fdes* open(const char* name, int mode, int create) override;
};

class fdpipe : public fdes {
public:
    int fds[2];   // read end, write end (-1 once given up)
    FILE* stream; // line reading from the read end, unbuffered
    // The host process that last wrote through this copy of the descriptor.
    // A forked child inherits the parent's value, so it reads as "never wrote".
    pid_t writer = 0;

    fdpipe(devdrvr* device, const int (&fds)[2], FILE* stream);

    int close() override;
    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    void getstt(os9& machine) override;
    void setstt(os9& machine) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;
    void sync() override;

private:
    void give_up_write_end();
};
