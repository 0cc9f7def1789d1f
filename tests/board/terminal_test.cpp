// The board programs on a real pseudo-terminal, typed at as a person types:
// serial-terminal mode (keys one at a time, unechoed, Return as CR, Ctrl-C
// as $03 in tavo), line mode, and every way out (halt, Ctrl-C in
// tavo-srec, the escape key, SIGTERM, SIGHUP) with the terminal's
// attributes checked afterwards. Skips when no pseudo-terminal can be opened.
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
#include <vector>

#include "tests/support/process.h"
#include "tests/support/pty_session.h"

namespace {

const std::string tavo = TAVO_BIN;
const std::string tavo_srec = TAVO_SREC_BIN;
const std::string programs = BOARD_PROGRAMS_DIR;
const std::string examples = EXAMPLES_DIR;

constexpr char escape_key = 0x1D; // Ctrl-]
constexpr char interrupt_key = 0x03;
constexpr char end_key = 0x04;   // Ctrl-D: the test programs end on it
constexpr char backspace = 0x7F; // what a terminal's Backspace key sends

// Guards against a hang: how long to wait for an expected event.
constexpr int patience_ms = 20000;

// One program on the slave side of a pseudo-terminal, as its controlling
// terminal; the test types on the master side and reads what appears.
class TerminalSession : public terminal_run {
public:
    int end_status = -1;

    // input, if not negative, becomes the program's standard input instead
    // of the terminal (which stays its controlling terminal). False when
    // no pseudo-terminal can be had.
    bool start(const std::string& binary, const std::vector<std::string>& arguments,
               int input = -1) {
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto program = [&] {
            if (input >= 0) {
                dup2(input, 0);
                close(input);
            }
            execv(binary.c_str(), exec_pointers(argv).data());
        };
        // As a login shell leaves it: canonical, echo, signals, flow control.
        return terminal_run::start(program, [](termios& attributes) {
            attributes.c_iflag |= IXON;
            attributes.c_cc[VINTR] = interrupt_key;
            attributes.c_cc[VQUIT] = 0x1C;
            attributes.c_cc[VSUSP] = 0x1A;
            attributes.c_cc[VEOF] = end_key;
            attributes.c_cc[VERASE] = backspace;
        });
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
        long deadline = monotonic_ms() + patience_ms;
        while (screen.find(text, from) == std::string::npos) {
            if (monotonic_ms() > deadline) return false;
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
        long deadline = monotonic_ms() + patience_ms;
        while (!ended()) {
            if (monotonic_ms() > deadline) return -1;
            read_screen(100);
        }
        while (read_screen(50)) {
        }
        return end_status;
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void type(char key) { type(std::string(1, key)); }
};

bool exited_with(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}
bool killed_by(int status, int signal_number) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

#define START_OR_SKIP(session, ...)                                                                \
    if (!(session).start(__VA_ARGS__)) GTEST_SKIP() << "no pseudo-terminal"

// The mode a serial terminal on the port needs: no line editing, no echo,
// CR as typed, no flow control, the escape as the quit key, output
// processing on.
void expect_serial_terminal_mode(const termios& mode, bool interrupt_to_program) {
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(mode.c_lflag & ISIG, 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
    EXPECT_NE(mode.c_oflag & OPOST, 0u);
    EXPECT_EQ(mode.c_cc[VQUIT], escape_key);
    EXPECT_EQ(mode.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(mode.c_cc[VMIN], 1);
    EXPECT_EQ(mode.c_cc[VINTR], interrupt_to_program ? _POSIX_VDISABLE : interrupt_key);
}

// A line typed key by key, with a Backspace in it, and Ctrl-C: each key
// reaches the program as it is typed and as the terminal sends it (but the
// erase key, Backspace, as BS), the host echoes nothing, Return is CR;
// the program's LF alone still starts a
// new line (and its CR LF shows as CR CR LF: output processing is on). The status timer keeps
// ticking without effect.
TEST(BoardTerminal, TavoIsASerialTerminal) {
    TerminalSession session;
    START_OR_SKIP(session, tavo, {programs + "/keys.hex"});
    ASSERT_TRUE(session.wait_for("ready\r\n")) << session.screen;
    expect_serial_terminal_mode(session.attributes(), true);

    session.type('a');
    ASSERT_TRUE(session.wait_for("a=61 ")) << "a key must not wait for Return: " << session.screen;
    session.type(std::string("b") + backspace + "c\r");
    ASSERT_TRUE(session.wait_for("=0D \r\r\n")) << session.screen;
    session.type(interrupt_key);
    ASSERT_TRUE(session.wait_for("BREAK\r\r\n")) << session.screen;

    long until = monotonic_ms() + 1200; // past the first status refresh
    while (monotonic_ms() < until && !session.ended())
        session.read_screen(100);
    session.type("z");
    ASSERT_TRUE(session.wait_for("z=7A ")) << session.screen;
    EXPECT_EQ(session.screen, "ready\r\na=61 b=62 =08 c=63 =0D \r\r\n=03 BREAK\r\r\nz=7A ");

    session.type(end_key);
    int status = session.wait_end();
    EXPECT_TRUE(exited_with(status, 0)) << status;
    EXPECT_NE(session.screen.find("\r\ninvalid transfer register"), std::string::npos)
        << session.screen;
    EXPECT_TRUE(session.attributes_restored());
}

// --backspace=del: the erase key arrives as the terminal sends it.
TEST(BoardTerminal, BackspaceAsDelOnRequest) {
    TerminalSession session;
    START_OR_SKIP(session, tavo, {"--backspace=del", programs + "/keys.hex"});
    ASSERT_TRUE(session.wait_for("ready\r\n")) << session.screen;
    session.type(std::string("x") + backspace);
    ASSERT_TRUE(session.wait_for("x=78 =7F ")) << session.screen;
    session.type(end_key);
    EXPECT_TRUE(exited_with(session.wait_end(), 0));
    EXPECT_TRUE(session.attributes_restored());
}

// In tavo-srec Ctrl-C ends the program, by SIGINT as before, and puts the
// cursor at the start of a new line (the program's output had left it
// after "k=6B ").
TEST(BoardTerminal, TavoSrecEndsOnInterrupt) {
    TerminalSession session;
    START_OR_SKIP(session, tavo_srec, {programs + "/keys.s19"});
    ASSERT_TRUE(session.wait_for("ready\r\n")) << session.screen;
    expect_serial_terminal_mode(session.attributes(), false);
    session.type("\r");
    ASSERT_TRUE(session.wait_for("=0D ")) << session.screen;
    session.type("k");
    ASSERT_TRUE(session.wait_for("k=6B ")) << session.screen;

    session.type(interrupt_key);
    int status = session.wait_end();
    EXPECT_TRUE(killed_by(status, SIGINT)) << status;
    // CR LF, which the terminal's output processing shows as CR CR LF.
    EXPECT_EQ(session.screen.substr(session.screen.size() - 8), "k=6B \r\r\n") << session.screen;
    EXPECT_TRUE(session.attributes_restored());
}

// Fed from a pipe while it runs in a terminal, tavo ends at Ctrl-C as a
// filter does, by SIGINT (status 130 in a shell), with what the program
// wrote flushed; the terminal was never changed.
TEST(BoardTerminal, InterruptEndsABoardFedFromAPipe) {
    TerminalSession session;
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    START_OR_SKIP(session, tavo, {programs + "/keys.hex"}, input[0]);
    close(input[0]);
    ASSERT_EQ(write(input[1], "ab", 2), 2); // and the pipe stays open: the program waits
    ASSERT_TRUE(session.wait_for("ready\r\na=61 b=62 ")) << session.screen;
    EXPECT_TRUE(session.attributes_restored());
    session.type(interrupt_key);
    int status = session.wait_end();
    close(input[1]);
    EXPECT_TRUE(killed_by(status, SIGINT)) << status;
    EXPECT_TRUE(session.attributes_restored());
}

// The escape ends either board from the keyboard, also a program that
// never reads the port; SIGTERM, SIGHUP and SIGPIPE end it by themselves. Each way
// out leaves the terminal as it was.
TEST(BoardTerminal, EveryWayOutRestoresTheTerminal) {
    struct Way {
        const char* name;
        const std::string* binary;
        const char* image;
        int signal_sent;     // 0: the escape key is typed
        int expected_signal; // 0: exit status 0
    } ways[] = {
        {"escape, tavo", &tavo, "/spin.hex", 0, 0},
        {"escape, tavo-srec", &tavo_srec, "/spin.s19", 0, 0},
        {"SIGTERM", &tavo, "/keys.hex", SIGTERM, SIGTERM},
        {"SIGHUP", &tavo_srec, "/keys.s19", SIGHUP, SIGHUP},
        {"SIGPIPE", &tavo, "/keys.hex", SIGPIPE, SIGPIPE},
    };
    for (const Way& way : ways) {
        TerminalSession session;
        START_OR_SKIP(session, *way.binary, {programs + way.image});
        // Running in serial-terminal mode first, so that there is something to restore.
        long deadline = monotonic_ms() + patience_ms;
        while (session.attributes().c_cc[VQUIT] != escape_key && monotonic_ms() < deadline)
            session.read_screen(20);
        ASSERT_EQ(session.attributes().c_cc[VQUIT], escape_key) << way.name;
        if (way.signal_sent)
            kill(session.child, way.signal_sent);
        else
            session.type(escape_key);
        int status = session.wait_end();
        if (way.expected_signal)
            EXPECT_TRUE(killed_by(status, way.expected_signal)) << way.name << ": " << status;
        else {
            EXPECT_TRUE(exited_with(status, 0)) << way.name << ": " << status;
            EXPECT_NE(session.screen.find("stopped by the escape key"), std::string::npos)
                << way.name << ": " << session.screen;
        }
        EXPECT_TRUE(session.attributes_restored()) << way.name;
    }
}

// Lines pasted into the terminal all at once reach a program that checks
// the port between statements (and so takes whatever byte waits) as whole
// as lines typed one by one, each after the program has answered the one
// before: the byte after each line end waits until the program waits.
TEST(BoardTerminal, PastedLinesArriveAsTypedOnes) {
    const std::string lines[] = {"10 FOR I=1 TO 5\r", "RUN\r", "PRINT PEEK(16384)\r"};
    std::string transcript[2];
    for (int pasted = 0; pasted < 2; pasted++) {
        TerminalSession session;
        START_OR_SKIP(session, tavo, {programs + "/basic.hex"});
        ASSERT_TRUE(session.wait_for(">")) << session.screen;
        if (pasted) {
            session.type(lines[0] + lines[1] + lines[2]);
            ASSERT_TRUE(session.wait_for("(16384)\r\r\n>")) << session.screen;
        } else {
            for (const std::string& line : lines) {
                size_t mark = session.screen.size();
                session.type(line);
                ASSERT_TRUE(session.wait_for("\r\n>", mark)) << session.screen;
            }
        }
        transcript[pasted] = session.screen;
        session.type(escape_key);
        EXPECT_TRUE(exited_with(session.wait_end(), 0));
        EXPECT_TRUE(session.attributes_restored());
    }
    EXPECT_EQ(transcript[0], ">10 FOR I=1 TO 5\r\r\n>RUN\r\r\n>PRINT PEEK(16384)\r\r\n>");
    EXPECT_EQ(transcript[1], transcript[0]);
}

// --line keeps the terminal's own mode: the host echoes and edits the
// line, Return arrives as LF when the line is complete, Ctrl-D ends input.
TEST(BoardTerminal, LineModeLeavesTheTerminalAlone) {
    TerminalSession session;
    START_OR_SKIP(session, tavo, {"--line", programs + "/keys.hex"});
    ASSERT_TRUE(session.wait_for("ready\r\n")) << session.screen;
    EXPECT_TRUE(session.attributes_restored()) << "line mode must not change the attributes";

    size_t mark = session.screen.size();
    session.type(std::string("ab") + backspace + "c\r");
    ASSERT_TRUE(session.wait_for("a=61 c=63 =0A ", mark)) << session.screen;
    session.type(end_key);
    int status = session.wait_end();
    EXPECT_TRUE(exited_with(status, 0)) << status;
    EXPECT_TRUE(session.attributes_restored());
}

// The example echoes each key in upper case as it arrives and answers
// Return with CR LF.
TEST(BoardTerminal, ExampleEchoesKeysInUpperCase) {
    TerminalSession session;
    START_OR_SKIP(session, tavo, {examples + "/upper.hex"});
    ASSERT_TRUE(session.wait_for("end with Ctrl-D\r\r\n")) << session.screen;
    size_t mark = session.screen.size();
    session.type("hi");
    ASSERT_TRUE(session.wait_for("HI", mark)) << session.screen;
    session.type("\rok");
    ASSERT_TRUE(session.wait_for("HI\r\r\nOK", mark)) << session.screen;
    session.type(end_key);
    ASSERT_TRUE(session.wait_for("OK\r\r\nBYE\r\r\n", mark)) << session.screen;
    EXPECT_TRUE(exited_with(session.wait_end(), 0));
    EXPECT_TRUE(session.attributes_restored());
}

} // namespace
