// Host console: unbuffered standard streams polled with select.
#include "board/console.h"

#include <sys/select.h>

console::console() : in(stdin), out(stdout), fd(fileno(stdin)) {
    // Unbuffered, so that a character select reports on fd is the very next
    // one getc returns, and every transmitted byte is written at once.
    setbuf(in, nullptr);
    setbuf(out, nullptr);
    tcgetattr(fd, &saved); // fails harmlessly when stdin is not a terminal
}

console::~console() {
    tcsetattr(fd, TCSANOW, &saved);
}

int console::poll() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval timeout{0, 1000};
    // A wait interrupted by the board's alarm reports nothing; the program
    // simply polls again on its next status read.
    if (select(fd + 1, &readable, nullptr, nullptr, &timeout) <= 0) return 0;
    return FD_ISSET(fd, &readable) ? 1 : 0;
}

uint8_t console::getch() {
    return static_cast<uint8_t>(getc(in));
}

int console::putch(uint8_t c) {
    return putc(c, out);
}
