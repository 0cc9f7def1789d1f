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
    FILE* stream; // line reading from the read end, unbuffered (nullptr once given up)
    // The host processes that last wrote and read through this copy of the
    // descriptor. A forked child inherits the parent's values, so they read
    // as "never wrote" and "never read".
    pid_t writer = 0;
    pid_t reader = 0;
    // The descriptor has been through a fork: another process may hold it.
    bool shared = false;

    fdpipe(devdrvr* device, const int (&fds)[2], FILE* stream);

    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    void getstt(status_machine& machine) override;
    void setstt(status_machine& machine) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;
    void sync() override;

protected:
    int close_last() override;

private:
    void give_up_write_end();
    void give_up_read_end();
    bool can_read();
    // One host write; -1 with errno when the host refuses it. Alone in
    // holding the pipe, this process must not wait for room that only its
    // own reads could make.
    ssize_t put(const uint8_t* buffer, size_t count) const;
};
