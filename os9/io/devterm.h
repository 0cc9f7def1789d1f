// The terminal device: OS-9 character I/O on host stdio streams. Lines are
// read in the host's line mode (its line editing) and end in CR instead of
// LF; lines written get an LF after their CR; a block read on a terminal
// takes single keys as they are typed. The option section follows the
// path's real host stream: a terminal, a file or a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <vector>

#include "os9/io/devdrvr.h"
#include "os9/io/fdstream.h"
#include "os9/io/host_terminal.h"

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
    enum class kind { terminal, character_device, file, pipe };

    fdterm(devdrvr* device, FILE* stream);

    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    void getstt(status_machine& machine) override;
    void setstt(status_machine& machine) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;
    int flush() override;

protected:
    int close_last() override;

private:
    kind stream_kind;
    host_terminal* terminal = nullptr; // when the stream is on a terminal
    // A terminal path reads through an unbuffered stream of its own unless
    // its stream is one (standard input, /term opened for reading).
    FILE* input = nullptr;
    uint8_t own_options[host_terminal::option_size]; // when not on a terminal
    // Those of a path on a host file or pipe, in the run's system area, so
    // that the processes that inherit the path share them.
    uint8_t* path_options = own_options;

    FILE* reading_stream();
    bool upper_case_only() const;
    void raise_case(uint8_t* buffer, int count) const;
    const uint8_t* as_shown(const uint8_t* buffer, int count, std::vector<uint8_t>& copy) const;
    int edit_line(int from, uint8_t* buffer, int count);
    bool lines_end_with_lf() const;
    void note_written(const uint8_t* buffer, int count);
    int read_keys(FILE* from, uint8_t* buffer, int count);
    void get_options(uint8_t (&area)[host_terminal::option_size]);
    void set_options(const uint8_t (&area)[host_terminal::option_size]);
    int input_closed();
    int output_closed();
    void output_failed();
};
