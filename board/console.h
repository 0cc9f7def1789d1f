// The host terminal as a character device for the board's serial port:
// poll for a waiting character, read one, write one.
//
// On a terminal the board works as a serial terminal on a 6850 does: keys
// reach the program one at a time as the terminal sends them, with no host
// echo, and one key (Ctrl-]) raises the quit signal, so that the board can
// be stopped from the keyboard even when the program never reads the port.
// Line mode leaves the terminal as it is. The attributes are saved at
// construction and put back at destruction and by restore().
//
// Polling never slows a program that works between its status reads; only
// a program that reads the status again and again with nothing else
// happening is put to sleep, in a wait for input with a short timeout.
// Standard output is buffered and flushed before every such wait, when the
// buffer is full, by flush() (the board calls it within 10 ms and before
// its reports) and at destruction.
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

    // Nonzero when a character is waiting (always, once input has ended).
    int poll();
    // One character; the end of input reads as $FF.
    uint8_t getch();
    int putch(uint8_t c);
    void flush();

    // How a status read decides between looking at the host, going on and
    // waiting (public for the measurements).
    static constexpr long host_check_interval_ns = 100'000;
    static constexpr unsigned spin_reads = 256;         // empty reads judged together
    static constexpr unsigned still_waiting_reads = 16; // after a wait that brought nothing
    static constexpr long spin_read_ns = 150;           // at most this apart: only waiting
    static constexpr int wait_timeout_ms = 2;
    unsigned long waits = 0; // how often the console slept waiting for input

private:
    bool terminal_changed = false;
    bool input_ended = false;
    bool check_due = true;   // look at the host on the next poll, whenever it comes
    unsigned idle_reads = 0; // empty polls since something happened
    unsigned reads_to_judge = spin_reads;
    long idle_since_ns = 0;
    long last_check_ns = 0;

    bool host_ready(int timeout_ms);
    int wait_for_input();
    void something_happened(); // a byte came or went: the program is not only waiting
};
