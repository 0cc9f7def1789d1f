// The terminal device: OS-9 character I/O on host stdio streams. Lines are
// read in the host's line mode (its line editing) and end in CR instead of
// LF; lines written get an LF after their CR; a block read on a terminal
// takes single keys as they are typed. The option section follows the
// path's real host stream: a terminal, a file or a pipe.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <termios.h>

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

// One host terminal that paths are on. The attributes it had when this
// process first saw it are given back on every way out; its option section
// is shared by all paths on it, as OS-9 paths on one terminal share it.
class host_terminal {
public:
    static constexpr int option_size = 32;
    uint8_t options[option_size];

    // The entry of the terminal fd is on, made when it is first seen;
    // nullptr when fd is not on a terminal.
    static host_terminal* of(int fd);

    // The host's line editing, with echo as PD.EKO says.
    void line_mode();
    // Keys as typed, one at a time, echoed as PD.EKO says; signal keys stay.
    void key_mode();
    // What a read on the terminal waits for, so that a process continued
    // after a stop (Ctrl-Z) can put the terminal back into that mode.
    enum waiting : sig_atomic_t { nothing, a_line, keys };
    volatile sig_atomic_t read_waits;
    // Columns and rows of the window; 80 and 24 when the host does not say.
    void window_size(int& columns, int& rows) const;
    // SS.Opt: the area as a program reads and sets it.
    void get_options(uint8_t (&area)[option_size]);
    void set_options(const uint8_t (&area)[option_size]);

private:
    // No initialisers: the table of terminals is plain static data, ready
    // before the machine's own construction registers the standard paths.
    int fd;           // a private copy, so that closing path 0 does not lose it
    dev_t device;     // the terminal's device number
    bool controlling; // the process's controlling terminal (/dev/tty)
    termios start;    // at the first sight: the base of both modes
    termios give_back; // restored at exit; a forked child's are those at the fork
    bool page_set;    // the program set PD.PAG, so it no longer follows the window
    termios last_set; // what this process last put on the terminal
    bool has_set;     // this process has put attributes on it at all

    void initial_options();
    termios line_attributes() const;
    termios key_attributes() const;
    void apply(const termios& wanted);
    static void after_fork_in_child();
    static void on_continue(int);
    friend void restore_host_terminal();
    friend void settle_host_terminal();
};

// Gives every host terminal back the attributes this process found it with;
// a forked child gives back those of the fork, and only while the terminal
// is as the child left it. Async-signal-safe, for the signal code to call
// before a signal ends the process.
void restore_host_terminal();
// After a child process ended: the host terminal as this process left it.
void settle_host_terminal();

class fdterm : public fdstream {
public:
    enum class kind { terminal, character_device, file, pipe };

    fdterm(devdrvr* device, FILE* stream);

    int close() override;
    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    void getstt(os9& machine) override;
    void setstt(os9& machine) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;

private:
    kind stream_kind;
    host_terminal* terminal = nullptr; // when the stream is on a terminal
    // A terminal path reads through an unbuffered stream of its own unless
    // its stream is one (standard input, /term opened for reading).
    FILE* input = nullptr;
    uint8_t own_options[host_terminal::option_size]; // when not on a terminal

    FILE* reading_stream();
    int read_keys(FILE* from, uint8_t* buffer, int count);
    void get_options(uint8_t (&area)[host_terminal::option_size]);
    void set_options(const uint8_t (&area)[host_terminal::option_size]);
};
