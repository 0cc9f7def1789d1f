// The host terminal as a character device for the board's serial port:
// poll for a waiting character, read one, write one. The terminal's
// attributes are saved at construction and put back at destruction, so the
// terminal leaves the program as it entered it.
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

    // Nonzero when a character is waiting; waits at most 1 ms for one.
    int poll();
    // One character from in; the end of input reads as $FF.
    uint8_t getch();
    int putch(uint8_t c);
};
