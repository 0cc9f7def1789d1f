// The debugger's terminal.
#include "debug/debug_terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace debug {

debug_terminal::debug_terminal() {
    if (!isatty(STDIN_FILENO)) {
        int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty >= 0) {
            input = tty;
            own_input = true;
        }
    }
    if (isatty(STDOUT_FILENO)) {
        int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (copy >= 0) {
            if (FILE* stream = fdopen(copy, "w")) {
                setvbuf(stream, nullptr, _IOLBF, 0);
                output = stream;
                own_output = true;
            } else {
                close(copy);
            }
        }
    }
    is_terminal = tcgetattr(input, &line_mode) == 0;
    if (is_terminal) {
        line_mode.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
        line_mode.c_iflag |= ICRNL;
        line_mode.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
        line_mode.c_oflag |= OPOST | ONLCR;
    }
}

debug_terminal::~debug_terminal() {
    if (own_output) fclose(output);
    if (own_input) close(input);
}

void debug_terminal::take() {
    if (!is_terminal || taken) return;
    tcgetattr(input, &program_mode);
    tcsetattr(input, TCSANOW, &line_mode);
    taken = true;
}

void debug_terminal::give_back() {
    if (!is_terminal || !taken) return;
    fflush(output);
    tcsetattr(input, TCSANOW, &program_mode);
    taken = false;
}

// A byte at a time, so that nothing is taken from a shared input beyond
// the line (the program may read the same input after it). The wait is cut
// into short ones: a stop signal that comes just before a read began must
// not leave the read waiting for ever.
debug_terminal::reading debug_terminal::read_line(std::string& line, const int& stop) {
    constexpr int stop_check_ms = 100;
    fflush(output);
    line.clear();
    for (;;) {
        if (static_cast<const volatile int&>(stop)) return reading::stopped;
        pollfd waiting{input, POLLIN, 0};
        int ready = ::poll(&waiting, 1, stop_check_ms);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        char c;
        ssize_t n = read(input, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return line.empty() ? reading::end : reading::line;
        if (c == '\n') break;
        line += c;
        if (line.size() > 4096) line.erase(0, 1); // a runaway line keeps its end
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return reading::line;
}

} // namespace debug
