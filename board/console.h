// The host terminal as a character device for the board's serial port:
// poll for a waiting character, read one, write one.
//
// On a terminal the board works as a serial terminal on a 6850 does: keys
// reach the program one at a time as the terminal sends them, with no host
// echo, the erase key as BS ($08), and one key (Ctrl-]) raises the quit
// signal, so that the board can be stopped from the keyboard even when the
// program never reads the port. Line mode leaves the terminal as it is.
// The attributes are saved at construction and put back at destruction
// and by restore().
//
// Every poll is told how many instructions the program has run, so that
// the console knows a program that only waits (status reads a few
// instructions apart, with nothing else happening) from one at work
// between its reads. Only a waiting program is put to sleep, in a wait for
// input with a short timeout; only a waiting program receives the byte
// after a line end (CR or LF) that came in together with it, from a file,
// a pipe or a paste: a program that checks the port between pieces of work
// (for a BREAK key) so never swallows the start of the next line, as it
// never would with a person typing. Standard output is buffered and
// flushed before every such wait, when the buffer is full, by flush() (the
// board calls it within 10 ms and before its reports) and at destruction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <termios.h>

class console {
public:
    FILE* in;
    FILE* out;
    int fd; // descriptor of in
    termios saved{};

    // Set before the run. paced: hold the byte after a line end until the
    // program waits (off: every byte as soon as the host has it).
    // exit_at_eof: at the end of input no byte is waiting (instead of
    // endless $FF), and finished() tells when the program then waits.
    // erase_as_backspace: in serial-terminal mode the erase key arrives as
    // BS; off, as the terminal sends it.
    bool paced = true;
    bool exit_at_eof = false;
    bool erase_as_backspace = true;

    console();
    ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // When standard input is a terminal: keys one at a time, no echo,
    // Return as CR, no flow control, Ctrl-] as the quit key, no suspend
    // key; the interrupt key too reaches the program when interrupt_to_program.
    // Output processing stays on. Does nothing when not a terminal.
    void serial_terminal_mode(bool interrupt_to_program);
    // Puts the saved attributes back; safe in a signal handler.
    void restore();
    bool is_terminal() const { return terminal; }

    // Nonzero when a character is waiting (always, once input has ended,
    // unless exit_at_eof); instructions is the program's count so far.
    int poll(uint64_t instructions);
    // One character; the end of input reads as $FF.
    uint8_t getch();
    int putch(uint8_t c);
    void flush();
    // The input has ended and the program waits for more (exit_at_eof only).
    bool finished() const { return exit_at_eof && input_ended && waiting(release_reads); }
    // The first failure of writing standard output (its errno), 0 if none.
    int output_error() const { return write_error; }
    // Puts the cursor at the start of a new line unless the program's
    // output left it there (after an interrupt that ended the program).
    void end_line();

    // How a status read decides between looking at the host, going on and
    // waiting (public for the tests and the measurements).
    static constexpr long host_check_interval_ns = 100'000;
    static constexpr uint64_t wait_loop_instructions = 32; // reads this close: only waiting
    static constexpr unsigned release_reads = 32;          // waiting reads before a held byte comes
    static constexpr unsigned spin_reads = 256;            // waiting reads before a sleep
    static constexpr unsigned still_waiting_reads = 16;    // after a sleep that brought nothing
    static constexpr int wait_timeout_ms = 2;
    unsigned long waits = 0; // how often the console slept waiting for input

private:
    bool terminal = false;
    bool terminal_changed = false;
    int erase_key = -1; // the terminal's erase key in serial-terminal mode
    bool input_ended = false;
    bool byte_ready = false; // a byte taken from the host, not yet delivered
    uint8_t ready_byte = 0;
    bool holding = false;  // the byte after a line end waits for the program to wait
    bool check_due = true; // look at the host on the next poll, whenever it comes
    uint64_t last_read_at = 0;
    uint64_t waiting_reads = 0; // status reads in a row, each close to the one before
    uint64_t reads_to_sleep = spin_reads;
    long last_check_ns = 0;
    int write_error = 0;
    bool after_line_feed = true; // the last byte written was LF, or none was

    bool waiting(uint64_t reads) const { return waiting_reads >= reads; }
    void note_status_read(uint64_t instructions);
    bool host_ready(int timeout_ms);
    bool take_from_host(); // reads one byte ahead, or finds the end; true if a byte came
    int byte_waiting();    // what poll reports once the host has been looked at
    int wait_for_input();
    void something_happened(); // a byte came or went: the program is not only waiting
    uint8_t deliver(uint8_t c);
};
