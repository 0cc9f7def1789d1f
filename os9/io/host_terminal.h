// The host terminals that OS-9 paths are on: the modes a read needs (the
// host's line editing, or single keys), the option section the paths on one
// terminal share, and the attributes given back on every way out.
#pragma once

#include <csignal>
#include <cstdint>
#include <sys/types.h>
#include <termios.h>

// One host terminal that paths are on. The attributes it had when this
// process first saw it are given back on every way out; its option section
// is shared by all paths on it, as OS-9 paths on one terminal share it.
class host_terminal {
public:
    static constexpr int option_size = 32;
    // Offsets in SCF's option section.
    static constexpr int pd_dtp = 0, pd_upc = 1, pd_bso = 2, pd_dlo = 3, pd_eko = 4, pd_pag = 8,
                         pd_bsp = 9, pd_del = 10, pd_eof = 12, pd_rpr = 13, pd_int = 16,
                         pd_qut = 17, pd_bau = 21, pd_xon = 24, pd_xoff = 25;
    // SCF's options as OS-9 terminals usually have them: echo, auto line feed,
    // backspace over the character, 24 lines, the usual control keys. No pause
    // at the end of a page: the runner never pauses.
    static constexpr uint8_t usual_options[option_size] = {
        0,       // PD.DTP: character device
        0,       // PD.UPC: upper and lower case
        1,       // PD.BSO: backspace, space, backspace
        0,       // PD.DLO: delete a line by backspacing over it
        1,       // PD.EKO: echo
        1,       // PD.ALF: line feed after a carriage return
        0,       // PD.NUL
        0,       // PD.PAU
        24,      // PD.PAG
        0x08,    // PD.BSP
        0x18,    // PD.DEL
        0x0D,    // PD.EOR
        0x1B,    // PD.EOF
        0x04,    // PD.RPR
        0x01,    // PD.DUP
        0x17,    // PD.PSC
        0x03,    // PD.INT
        0x05,    // PD.QUT
        0x08,    // PD.BSE
        0x07,    // PD.OVF
        0,       // PD.PAR
        0,       // PD.BAU
        0,    0, // PD.D2P
        0x11,    // PD.XON
        0x13,    // PD.XOFF
    };
    // The option section: every process of the run on this terminal shares
    // it (the run's system area), so a setting lasts until it is changed.
    uint8_t* options;

    // The entry of the terminal fd is on, made when it is first seen;
    // nullptr when fd is not on a terminal.
    static host_terminal* of(int fd);

    // The host's line editing, with echo as PD.EKO says.
    void line_mode();
    // Keys as typed, one at a time, not echoed by the host; signal keys stay.
    void key_mode();
    // This process used the terminal: the keyboard's signals are now its.
    static void note_use();
    // A key read in key mode shown as SCF echoes it: the byte itself.
    void echo(uint8_t key);
    // Keys as typed, not echoed, signal keys as keys: the line editor's.
    void edit_mode();
    // The host's own key for a control character (VINTR, VQUIT, ...).
    cc_t host_key(int index) const { return start.c_cc[index]; }
    // What a read on the terminal waits for, so that a process continued
    // after a stop (Ctrl-Z) can put the terminal back into that mode.
    enum waiting : sig_atomic_t { nothing, a_line, keys, editing };
    volatile sig_atomic_t read_waits;
    // Columns and rows of the window; 80 and 24 when the host does not say.
    void window_size(int& columns, int& rows) const;
    // SS.Opt: the area as a program reads and sets it.
    void get_options(uint8_t (&area)[option_size]);
    void set_options(const uint8_t (&area)[option_size]);

private:
    // No initialisers: the table of terminals is plain static data, ready
    // before the machine's own construction registers the standard paths.
    int fd;            // a private copy, so that closing path 0 does not lose it
    dev_t device;      // the terminal's device number
    bool controlling;  // the process's controlling terminal (/dev/tty)
    termios start;     // at the first sight: the base of both modes
    termios give_back; // restored at exit; a forked child's are those at the fork
    bool* page_set;    // a program set PD.PAG, so it no longer follows the window
    termios last_set;  // what this process last put on the terminal
    bool has_set;      // this process has put attributes on it at all
    // The option section and page flag when the run's area has no room.
    uint8_t own_options[option_size];
    bool own_page_set;

    void initial_options();
    termios line_attributes() const;
    termios key_attributes() const;
    termios edit_attributes() const;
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
