// Host console: standard input read a byte at a time, standard output
// buffered, the terminal in serial-terminal or line mode.
#include "board/console.h"

#include <cerrno>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr cc_t escape_key = 0x1D; // Ctrl-], as telnet uses

long monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

} // namespace

console::console() : in(stdin), out(stdout), fd(fileno(stdin)) {
    // Input is read straight from the descriptor, a byte at a time, so that
    // nothing is taken from a shared input beyond what the program reads.
    setbuf(in, nullptr);
    setvbuf(out, nullptr, _IOFBF, 1 << 16);
    tcgetattr(fd, &saved); // fails harmlessly when stdin is not a terminal
}

console::~console() {
    flush();
    restore();
}

void console::serial_terminal_mode(bool interrupt_to_program) {
    termios serial;
    if (tcgetattr(fd, &serial) != 0) return;
    serial.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
    serial.c_lflag |= ISIG; // for the quit key (and tavo-srec's interrupt key)
    serial.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    serial.c_oflag |= OPOST;
    serial.c_cc[VMIN] = 1;
    serial.c_cc[VTIME] = 0;
    serial.c_cc[VQUIT] = escape_key;
    serial.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (interrupt_to_program) serial.c_cc[VINTR] = _POSIX_VDISABLE;
    if (tcsetattr(fd, TCSANOW, &serial) == 0) terminal_changed = true;
}

void console::restore() {
    if (terminal_changed) tcsetattr(fd, TCSANOW, &saved);
}

bool console::host_ready(int timeout_ms) {
    pollfd host{fd, POLLIN, 0};
    // A hang-up, an error or a closed descriptor reads as the end of input.
    return ::poll(&host, 1, timeout_ms) > 0 && host.revents != 0;
}

// Flushes what the program wrote, then sleeps until a key arrives or the
// timeout (or a signal: the board's timer) ends the wait. A program still
// waiting after it is judged again on a few reads only.
int console::wait_for_input() {
    waits++;
    flush();
    bool ready = host_ready(wait_timeout_ms);
    last_check_ns = monotonic_ns();
    idle_reads = 0;
    reads_to_judge = ready ? spin_reads : still_waiting_reads;
    return ready ? 1 : 0;
}

// Right after a byte was read the host is looked at again at once, so that
// input that is waiting is seen as waiting; after an empty look, only once
// 100 us have passed, so that a program that reads the status between
// pieces of work pays next to nothing for it (a clock reading, no system
// call).
//
// A run of empty reads closer together than a program doing anything
// between them can make them means the program only waits: then it sleeps.
int console::poll() {
    if (input_ended) return 1;
    long now_ns = monotonic_ns();
    if (idle_reads++ == 0) idle_since_ns = now_ns;
    if (check_due || now_ns - last_check_ns >= host_check_interval_ns) {
        check_due = false;
        last_check_ns = now_ns;
        if (host_ready(0)) {
            something_happened();
            return 1;
        }
    }
    if (idle_reads < reads_to_judge) return 0;
    bool waiting = now_ns - idle_since_ns < static_cast<long>(reads_to_judge) * spin_read_ns;
    idle_reads = 0;
    return waiting ? wait_for_input() : 0;
}

void console::something_happened() {
    idle_reads = 0;
    reads_to_judge = spin_reads;
}

uint8_t console::getch() {
    if (input_ended) return 0xFF;
    something_happened();
    check_due = true; // more input may be waiting right behind this byte
    for (;;) {
        unsigned char c;
        ssize_t n = read(fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) { // a non-blocking descriptor shared with others
            host_ready(-1);
            continue;
        }
        input_ended = true; // end of file, hang-up or error: endless $FF from now on
        return 0xFF;
    }
}

int console::putch(uint8_t c) {
    something_happened();
    return putc(c, out);
}

void console::flush() {
    fflush(out);
}
