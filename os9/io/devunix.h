// The host-file device: a host directory seen as an OS-9 disk, and a host
// file seen as an OS-9 random-access file. OS-9 names are case-insensitive,
// so opens resolve each component against the host's directory entries.
#pragma once

#include <cstdio>

#include "os9/io/devdrvr.h"
#include "os9/io/fdes.h"

class devunix : public devdrvr {
public:
    char* host_path;

    devunix(const char* name, const char* host_path);
    ~devunix() override;

    fdes* open(const char* name, int mode, int create) override;
    int makdir(const char* name, int attributes) override;
    int chgdir(const char* name) override;
    int delete_file(const char* name) override;

private:
    fdes* refuse(int code);
};

class fdunix : public fdes {
public:
    FILE* stream;

    fdunix(devdrvr* device, FILE* stream);

    int close() override;
    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    void getstt(os9& machine) override;
    void setstt(os9& machine) override;
    int seek(uint32_t position) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;
    void sync() override;
};
