// The host-file device: a host directory seen as an OS-9 disk, and a host
// file seen as an OS-9 random-access file. OS-9 names are case-insensitive,
// so opens resolve each component against the host's directory entries.
#pragma once

#include <cstdio>

#include "os9/io/devdrvr.h"
#include "os9/io/fdstream.h"
#include "os9/io/hostnode.h"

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
    // The host path of a driver-relative name, "." and ".." taken as OS-9
    // takes them: ".." at the device's top directory stays there. False
    // when the path does not fit.
    bool locate(const char* name, host_node& node) const;
    fdes* open_directory(host_node node, int mode);
};

class fdunix : public fdstream {
public:
    fdunix(devdrvr* device, FILE* stream, host_node node);

    void getstt(status_machine& machine) override;
    void setstt(status_machine& machine) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;
    const char* host_name() const override;

protected:
    int close_last() override;

private:
    host_node node;

    bool flush_for_status(status_machine& machine);

    // write and writln: to_cr stops after the first CR.
    int put_bytes(const uint8_t* buffer, int count, bool to_cr);
};
