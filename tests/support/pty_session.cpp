/*
 * Forks a child onto the slave of a new pseudo-terminal and drives it from the master. start comes
 * first, then typing and waiting alternate; every read appends to screen, so a search sees the
 * whole history. finish reaps the child and records how it ended, which the destructor consults
 * before it kills. The parent keeps the slave open, so the attributes can still be compared with
 * before once the child is gone.
 */
#include "tests/support/pty_session.h"

#include "tests/support/process.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

bool same_attributes(const termios& x, const termios& y) {
    return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
           x.c_lflag == y.c_lflag && memcmp(x.c_cc, y.c_cc, sizeof x.c_cc) == 0 &&
           cfgetispeed(&x) == cfgetispeed(&y) && cfgetospeed(&x) == cfgetospeed(&y);
}

bool terminal_run::start(const std::function<void()>& program,
                         const std::function<void(termios&)>& settings) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    // A terminal as a user's shell leaves it: line editing, signals, echo.
    tcgetattr(slave, &before);
    before.c_lflag |= ICANON | ISIG | ECHO | ECHOE | ECHOCTL | IEXTEN;
    before.c_iflag |= ICRNL;
    before.c_oflag |= OPOST | ONLCR;
    if (settings) settings(before);
    tcsetattr(slave, TCSANOW, &before);
    // Reads back what the terminal accepted, so that attributes_restored compares like with like.
    tcgetattr(slave, &before);
    // Empties the stdio buffers first: the child would otherwise inherit a copy of unwritten text
    // and could print it again.
    fflush(nullptr);
    child = fork();
    if (child == 0) {
        close(master);
        // Starts a new session with the slave as controlling terminal and standard streams, so
        // that a typed interrupt key reaches the child as a signal.
        login_tty(dup(slave));
        default_signals();
        program();
        // Reached only if program returns, as after a failed exec; finish then reports exit status
        // 127.
        _exit(127);
    }
    return child > 0;
}

terminal_run::~terminal_run() {
    // Both fields still at their initial values mean that finish has not reaped the child. After a
    // reap the pid may belong to another process, so it must not be signalled.
    if (child > 0 && exit_status < 0 && signal == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

void terminal_run::type(const std::string& keys, int pause_ms) const {
    for (char key : keys) {
        // Nothing is read here: the echo waits on the master until expect, drain or finish
        // collects it.
        if (::write(master, &key, 1) != 1) return;
        if (pause_ms > 0) usleep(static_cast<useconds_t>(pause_ms) * 1000);
    }
}

bool terminal_run::expect(const std::string& text, int timeout_ms) {
    return expect_after(0, text, timeout_ms);
}

bool terminal_run::expect_after(size_t from, const std::string& text, int timeout_ms) {
    long deadline = monotonic_ms() + timeout_ms;
    // Searches all of screen from the mark, so text split between two reads is found, and text
    // already shown succeeds without waiting. To wait for new output, pass the screen size taken
    // before typing.
    while (screen.find(text, from) == std::string::npos) {
        long left = deadline - monotonic_ms();
        if (left <= 0) return false;
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return screen.find(text, from) != std::string::npos;
        screen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// What the program wrote just before it ended may still wait on the master:
// the slave stays open here, so there is no end to read, only a pause.
void terminal_run::drain() {
    char buffer[4096];
    pollfd fd{master, POLLIN, 0};
    // 50 ms without output counts as the end.
    while (::poll(&fd, 1, 50) > 0) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        screen.append(buffer, static_cast<size_t>(n));
    }
}

bool terminal_run::finish(int timeout_ms) {
    long deadline = monotonic_ms() + timeout_ms;
    int status = 0;
    while (true) {
        // Keep the master drained so that the program never blocks writing.
        pollfd fd{master, POLLIN, 0};
        // The 20 ms wait also paces the waitpid check below, so the loop does not spin.
        if (::poll(&fd, 1, 20) > 0) {
            char buffer[4096];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) screen.append(buffer, static_cast<size_t>(n));
        }
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            drain();
            break;
        }
        if (monotonic_ms() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            // Recorded by hand since this path skips the decoding below; exit_status stays -1. A
            // child ended by some other signal still makes finish return true.
            signal = SIGKILL;
            return false;
        }
    }
    if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal = WTERMSIG(status);
    return true;
}

termios terminal_run::attributes() const {
    termios now{};
    tcgetattr(slave, &now);
    return now;
}

bool terminal_run::attributes_restored() const {
    return same_attributes(before, attributes());
}
