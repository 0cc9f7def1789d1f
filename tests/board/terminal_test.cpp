// The board programs on a real pseudo-terminal: the terminal's attributes
// survive a run, and the terminal's interrupt character is ignored by tavo
// but ends tavo-srec. Skips when no pseudo-terminal can be opened.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

namespace {

const std::string tavo = TAVO_BIN;
const std::string tavo_srec = TAVO_SREC_BIN;
const std::string examples = EXAMPLES_DIR;

const std::string banner = "Tavo board - type lines, end with Ctrl-D";

// Guards against a hang: how long to wait for an expected event.
constexpr int patience_ms = 20000;

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

bool same_attributes(const termios& x, const termios& y) {
    return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
           x.c_lflag == y.c_lflag && memcmp(x.c_cc, y.c_cc, sizeof x.c_cc) == 0 &&
           cfgetispeed(&x) == cfgetispeed(&y) && cfgetospeed(&x) == cfgetospeed(&y);
}

// One program on the slave side of a pseudo-terminal, as its controlling
// terminal; the test types on the master side and reads what appears.
class TerminalSession {
public:
    int master = -1;
    int slave = -1; // kept open, so the attributes can be read after the run
    pid_t child = -1;
    termios attributes{};
    std::string screen;
    int end_status = -1;

    bool open() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
        // Canonical input with signals and control-character echo, so that
        // the interrupt character shows as ^C once the line discipline took it.
        tcgetattr(slave, &attributes);
        attributes.c_lflag |= ICANON | ISIG | ECHO | ECHOCTL;
        attributes.c_iflag |= ICRNL;
        tcsetattr(slave, TCSANOW, &attributes);
        tcgetattr(slave, &attributes);
        return true;
    }

    void start(const std::string& binary, const std::string& image) {
        child = fork();
        if (child == 0) {
            close(master);
            login_tty(slave);
            signal(SIGINT, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execl(binary.c_str(), binary.c_str(), image.c_str(), nullptr);
            _exit(127);
        }
    }

    // Appends what the terminal shows within the timeout; false if nothing.
    bool read_screen(int timeout_ms) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, timeout_ms) <= 0) return false;
        char buffer[512];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        screen.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // Reads the terminal until text has appeared after position from;
    // false if it did not in time or the program ended without showing it.
    bool wait_for(const std::string& text, size_t from = 0) {
        long deadline = now_ms() + patience_ms;
        while (screen.find(text, from) == std::string::npos) {
            if (now_ms() > deadline) return false;
            if (ended()) {
                while (read_screen(50)) {
                }
                return screen.find(text, from) != std::string::npos;
            }
            read_screen(100);
        }
        return true;
    }

    bool ended() {
        if (child > 0 && waitpid(child, &end_status, WNOHANG) == child) child = -1;
        return child < 0;
    }

    // The program's wait status, or -1 if it did not end in time.
    int wait_end() {
        long deadline = now_ms() + patience_ms;
        while (!ended()) {
            if (now_ms() > deadline) return -1;
            read_screen(100);
        }
        return end_status;
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void type(cc_t key) { type(std::string(1, static_cast<char>(key))); }

    ~TerminalSession() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

TEST(BoardTerminal, TavoIgnoresInterruptAndKeepsAttributes) {
    TerminalSession session;
    if (!session.open()) GTEST_SKIP() << "no pseudo-terminal";
    session.start(tavo, examples + "/upper.hex");
    ASSERT_TRUE(session.wait_for(banner)) << session.screen;

    size_t mark = session.screen.size();
    session.type(session.attributes.c_cc[VINTR]);
    ASSERT_TRUE(session.wait_for("^C", mark)) << session.screen;

    // Let the one-second status alarm go off a few times: it must not end
    // the program either.
    long until = now_ms() + 2500;
    while (now_ms() < until && !session.ended())
        session.read_screen(100);

    mark = session.screen.size();
    session.type("still here\r");
    ASSERT_TRUE(session.wait_for("STILL HERE", mark))
        << "wait status " << session.end_status << ", screen: " << session.screen;

    session.type(session.attributes.c_cc[VEOF]);
    ASSERT_TRUE(session.wait_for("invalid transfer register", mark)) << session.screen;
    int status = session.wait_end();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    termios after{};
    tcgetattr(session.slave, &after);
    EXPECT_TRUE(same_attributes(session.attributes, after));
}

TEST(BoardTerminal, TavoSrecEndsOnInterrupt) {
    TerminalSession session;
    if (!session.open()) GTEST_SKIP() << "no pseudo-terminal";
    session.start(tavo_srec, examples + "/upper.s19");
    ASSERT_TRUE(session.wait_for(banner)) << session.screen;

    session.type(session.attributes.c_cc[VINTR]);
    int status = session.wait_end();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);

    termios after{};
    tcgetattr(session.slave, &after);
    EXPECT_TRUE(same_attributes(session.attributes, after));
}

} // namespace
