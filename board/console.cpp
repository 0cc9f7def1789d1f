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
    terminal = tcgetattr(fd, &saved) == 0; // fails harmlessly when stdin is not a terminal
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
    if (tcsetattr(fd, TCSANOW, &serial) != 0) return;
    terminal_changed = true;
    // The serial terminals of the 6809's time sent BS for their erase key.
    if (saved.c_cc[VERASE] != _POSIX_VDISABLE) erase_key = saved.c_cc[VERASE];
}

void console::restore() {
    if (terminal_changed) tcsetattr(fd, TCSANOW, &saved);
}

bool console::host_ready(int timeout_ms) {
    pollfd host{fd, POLLIN, 0};
    // A hang-up, an error or a closed descriptor reads as the end of input.
    return ::poll(&host, 1, timeout_ms) > 0 && host.revents != 0;
}

// One byte from the host into ready_byte, waiting for it if need be; false
// at the end of input (end of file, hang-up or error: from then on the end).
bool console::take_from_host() {
    for (;;) {
        unsigned char c;
        ssize_t n = read(fd, &c, 1);
        if (n == 1) {
            ready_byte = c;
            byte_ready = true;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) { // a non-blocking descriptor shared with others
            host_ready(-1);
            continue;
        }
        input_ended = true;
        return false;
    }
}

// The host said it has something: a byte, or the end of input, which
// reads as a byte waiting ($FF) unless exit_at_eof.
int console::byte_waiting() {
    if (take_from_host()) return 1;
    return exit_at_eof ? 0 : 1;
}

// Flushes what the program wrote, then sleeps until a key arrives or the
// timeout (or a signal: the board's timer) ends the wait. A program still
// waiting after it is judged again on a few reads only.
int console::wait_for_input() {
    waits++;
    flush();
    bool ready = host_ready(wait_timeout_ms);
    last_check_ns = monotonic_ns();
    reads_to_sleep = waiting_reads + still_waiting_reads;
    return ready ? byte_waiting() : 0;
}

// A status read close to the one before (in the program's instructions)
// counts towards waiting; one after more work starts the count afresh.
void console::note_status_read(uint64_t instructions) {
    uint64_t gap = instructions - last_read_at;
    last_read_at = instructions;
    if (gap <= wait_loop_instructions)
        waiting_reads++;
    else
        something_happened();
}

// Right after a byte was read the host is looked at again at once, so that
// input that is waiting is seen as waiting; after an empty look, only once
// 100 us have passed, so that a program that reads the status between
// pieces of work pays next to nothing for it (a clock reading, no system
// call). A byte held after a line end is looked for only once the program
// waits; a program that only waits, with nothing there, sleeps.
int console::poll(uint64_t instructions) {
    note_status_read(instructions);
    if (byte_ready) return 1;
    if (holding) {
        if (!waiting(release_reads)) return 0;
        holding = false;
        check_due = true;
    }
    if (input_ended) return exit_at_eof ? 0 : 1;
    long now_ns = monotonic_ns();
    if (check_due || now_ns - last_check_ns >= host_check_interval_ns) {
        check_due = false;
        last_check_ns = now_ns;
        if (host_ready(0)) return byte_waiting();
    }
    if (!waiting(reads_to_sleep)) return 0;
    return wait_for_input();
}

void console::something_happened() {
    waiting_reads = 0;
    reads_to_sleep = spin_reads;
}

// After a line end, what already came in with it (input from a file or a
// pipe, a paste on a terminal) waits until the program waits for it.
uint8_t console::deliver(uint8_t c) {
    something_happened();
    check_due = true; // more input may be waiting right behind this byte
    if (paced && (c == '\r' || c == '\n')) holding = !terminal || host_ready(0);
    if (erase_as_backspace && c == erase_key) return 0x08;
    return c;
}

uint8_t console::getch() {
    if (byte_ready || (!input_ended && take_from_host())) {
        byte_ready = false;
        return deliver(ready_byte);
    }
    return 0xFF;
}

int console::putch(uint8_t c) {
    something_happened();
    after_line_feed = c == '\n';
    int written = putc(c, out);
    if (written == EOF && write_error == 0) write_error = errno ? errno : EIO;
    return written;
}

void console::flush() {
    if (fflush(out) != 0 && write_error == 0) write_error = errno ? errno : EIO;
}

void console::end_line() {
    if (after_line_feed) return;
    putch('\r');
    putch('\n');
}
