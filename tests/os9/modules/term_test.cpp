// The terminal as OS-9's SCF, through the real os9run: the option section
// of what each standard path really is, single keys, echo off, status
// calls, reads on path 2, prompts that show before their answer, CR LF
// input, and the host terminal given back after every way out.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/os9_root.h"

namespace {

// Milliseconds from the monotonic clock, so a change of the host's date cannot stretch or cut a
// deadline. The value has meaning only as a difference: now_ms() + 10000 lies ten seconds ahead.
long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

class TermTest : public ::testing::Test {
protected:
    // Declared before the terminal and so destroyed after it: the session outlasts the
    // pseudo-terminal started from it.
    os9_session session{MODULES_DIR};
    pty_session terminal;

    void SetUp() override {
        // The tests name these modules as commands, so they must be in place before a test body
        // runs; a test that needs a further module needs it in this list.
        for (const char* module : {"term_stat", "term_key", "term_pass", "term_fork", "term_ask",
                                   "term_wait", "term_lines"})
            session.install(module);
    }

    // os9run on the pseudo-terminal; false (the test then skips) without one.
    bool start(const std::vector<std::string>& arguments) {
        return terminal.start(session, arguments);
    }

    // Asks the pseudo-terminal anew at each call, so the answer is the state of that moment. A
    // test has to wait for a prompt first, or poll, to know what os9run has done by then.
    bool echoes() const { return terminal.attributes().c_lflag & ECHO; }
    bool line_mode() const { return terminal.attributes().c_lflag & ICANON; }
    // The screen from position on, and where it ends now.
    std::string since(size_t position) const { return terminal.screen.substr(position); }
};

// A line end on the screen: I$WritLn's CR LF, its LF shown as CR LF by the terminal.
const std::string eol = "\r\r\n";

// Two lowercase digits a byte with nothing between them: {0x61, 0x04} gives "6104". The third
// place in digits is for the terminating null.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// SCF's option section as a terminal with these attributes has it: the
// line-editing keys the host's, the rest the usual OS-9 values.
std::string terminal_options(const termios& host, uint8_t rows) {
    // The baud code is an index into this table. The loop has no break, so the last entry not
    // above the host's speed wins: B1200 gives 3, B38400 gives 7, and a speed below B110 stays at
    // 0.
    static constexpr speed_t speeds[] = {B110, B300, B600, B1200, B2400, B4800, B9600, B19200};
    uint8_t baud = 0;
    for (uint8_t i = 0; i < 8; i++)
        if (cfgetospeed(&host) >= speeds[i]) baud = i;
    // 32 bytes, 64 digits, in the order of the section: a value's place in this list is its
    // offset, with the rows at offset 8. ECHOKE counts the other way round and gives 0 when it is
    // set.
    return hex({0,
                0,
                static_cast<uint8_t>((host.c_lflag & ECHOE) ? 1 : 0),
                static_cast<uint8_t>((host.c_lflag & ECHOKE) ? 0 : 1),
                1,
                1,
                0,
                0,
                rows,
                host.c_cc[VERASE],
                host.c_cc[VKILL],
                0x0D,
                host.c_cc[VEOF],
                host.c_cc[VREPRINT],
                0x01,
                0x17,
                host.c_cc[VINTR],
                host.c_cc[VQUIT],
                0x08,
                0x07,
                0,
                baud,
                0,
                0,
                host.c_cc[VSTART],
                host.c_cc[VSTOP],
                0,
                0,
                0,
                0,
                0,
                0});
}

TEST_F(TermTest, OptionsOfTerminalPathsFollowTheHostTerminalAndWindow) {
    if (!start({"term_stat"})) GTEST_SKIP() << "no pty";
    // The window gets its size before the newline goes in, so the program still has its input to
    // wait for while the size changes.
    winsize window{};
    window.ws_col = 100;
    window.ws_row = 40;
    ASSERT_EQ(ioctl(terminal.slave, TIOCSWINSZ, &window), 0);
    terminal.type("\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    // Built from the attributes saved before the start, because os9run changes the live ones while
    // it uses the terminal.
    std::string options = terminal_options(terminal.before, 40);
    // After the options comes the device name with the high bit set on its last letter: "term"
    // ends in ed, which is 6d for 'm' plus 80. Then the window's 100 columns as 0064 and its 40
    // rows as 0028.
    for (const char* path : {"p0 ", "p1 ", "p2 "})
        EXPECT_NE(terminal.screen.find(path + options + " 746572ed 0064 0028" + eol),
                  std::string::npos)
            << path << " in " << terminal.screen;
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, OptionsOfRedirectedPathsSayFileOrPipe) {
    os9_result result = session.run({"term_stat"}, "\n", input_kind::file);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // A type byte, 01 or 02, and 31 zero bytes: the same 64 digits as a terminal's section. The
    // error is printed in hex, so 208 reads "ed0".
    std::string file = "01" + std::string(62, '0');
    std::string pipe = "02" + std::string(62, '0');
    // Device names and window sizes are a terminal's: 208 elsewhere.
    EXPECT_EQ(result.out,
              "p0 " + file + " ed0 ed0\np1 " + pipe + " ed0 ed0\np2 " + pipe + " ed0 ed0\n");
}

TEST_F(TermTest, ABlockReadTakesKeysAsTheyAreTyped) {
    if (!start({"term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    EXPECT_FALSE(line_mode()) << "single keys while the read waits";
    EXPECT_TRUE(terminal.attributes().c_lflag & ISIG) << "Ctrl-C still interrupts";
    terminal.type("a");
    // The echoed 'a' stands between the prompt and the answer, and no line end comes before "got";
    // 61 is the key in hex.
    ASSERT_TRUE(terminal.expect("key? agot 61" + eol)) << "echoed, no Return needed";
    ASSERT_TRUE(terminal.expect("key? "));
    // In the host's usual line mode a typed CR is turned into LF, which would show as 0a here.
    terminal.type("\r");
    ASSERT_TRUE(terminal.expect("got 0d")) << "Return arrives as CR";
    // The key is taken from the host's settings instead of assuming Ctrl-D. The expected d3 is
    // 211, OS-9's end-of-file error.
    terminal.type(std::string(1, static_cast<char>(terminal.before.c_cc[VEOF])));
    ASSERT_TRUE(terminal.expect("ed3" + eol)) << "the end-of-file key as the first key";
    terminal.type("q");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, ABlockReadOfThreeWaitsForTheThirdKey) {
    if (!start({"term_key", "0", "3"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    std::string eof(1, static_cast<char>(terminal.before.c_cc[VEOF]));
    terminal.type("a" + eof);
    // Two of three keys are in, so the read must still be waiting; this call is meant to run into
    // its 300 ms limit.
    EXPECT_FALSE(terminal.expect("got", 300));
    terminal.type("b");
    // Only a first key ends the read: later it is data like any other.
    ASSERT_TRUE(terminal.expect("got 61" + hex({terminal.before.c_cc[VEOF]}) + "62" + eol));
    // Three keys again, because this run reads three at a time: a lone q would leave the read
    // waiting and the program running.
    terminal.type("q23");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, Path2ReadsTheTerminal) {
    // The first argument of term_key is the path it reads, the second the number of bytes a read
    // asks for.
    if (!start({"term_key", "2", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    terminal.type(" ");
    ASSERT_TRUE(terminal.expect("got 20" + eol));
    terminal.type("q");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, EchoOffHidesAPasswordUntilItIsSetAgain) {
    if (!start({"term_pass", "r"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("echo 01" + eol));
    ASSERT_TRUE(terminal.expect("password: "));
    EXPECT_FALSE(echoes());
    EXPECT_FALSE(line_mode()) << "I$ReadLn edits the line in the runner, from keys as typed";
    // Marks the end of the screen before typing, so that since() looks at nothing but what the
    // typed keys caused.
    size_t typed = terminal.screen.size();
    terminal.type("secrex" + std::string(1, static_cast<char>(terminal.before.c_cc[VERASE])) +
                  "t\n");
    // "secret" and its CR make 7. Had the erase key been taken as data, the count would be 9.
    ASSERT_TRUE(terminal.expect("length 07" + eol)) << "backspace edited the line";
    // Looks for "secre", not "secret": an echoed "secrex" with a backspace and "t" after it would
    // not contain the whole word.
    EXPECT_EQ(since(typed).find("secre"), std::string::npos) << since(typed);
    ASSERT_TRUE(terminal.expect("again: "));
    terminal.type("visible\n");
    ASSERT_TRUE(terminal.expect("visible"));
    ASSERT_TRUE(terminal.expect("length 08" + eol));
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

// An entry uses either keys or signal and leaves the other empty or 0, so the test can apply both
// without a case distinction.
struct way_out {
    const char* name;
    std::vector<std::string> command;
    const char* waits_for;
    std::string keys; // typed at that point
    int signal;       // or sent at that point
};

class TermWayOut : public TermTest, public ::testing::WithParamInterface<way_out> {};

TEST_P(TermWayOut, GivesTheTerminalBack) {
    const way_out& way = GetParam();
    if (!start(way.command)) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect(way.waits_for));
    // Without this check the last one would also pass for a run that had left the attributes alone
    // from the start.
    EXPECT_FALSE(terminal.attributes_restored()) << "the terminal is in use";
    terminal.type(way.keys);
    if (way.signal) kill(terminal.child, way.signal);
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored()) << terminal.screen;
}

// The last two entries type control characters instead of calling kill(): the terminal turns them
// into SIGINT and SIGQUIT, which needs ISIG on and the usual interrupt and quit keys. The names
// become parts of test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, TermWayOut,
    ::testing::Values(
        way_out{"ExitWithEchoOff", {"term_pass", "x"}, "password: ", "pw\n", 0},
        way_out{"InvalidInstructionWithEchoOff", {"term_pass", "i"}, "password: ", "pw\n", 0},
        way_out{"TermWhileEchoIsOff", {"term_pass", "x"}, "password: ", "", SIGTERM},
        way_out{"TermWhileReadingKeys", {"term_key", "0", "1"}, "key? ", "", SIGTERM},
        way_out{"HangUpWhileReadingKeys", {"term_key", "0", "1"}, "key? ", "", SIGHUP},
        way_out{"CtrlCWhileReadingKeys", {"term_key", "0", "1"}, "key? ", "\x03", 0},
        way_out{"CtrlBackslashWhileReadingKeys", {"term_key", "0", "1"}, "key? ", "\x1c", 0}),
    [](const ::testing::TestParamInfo<way_out>& info) { return std::string(info.param.name); });

// Stopped (Ctrl-Z) and continued, a read takes the terminal back from the
// shell, which has put its own attributes on it meanwhile.
TEST_F(TermTest, AReadGoesOnInItsModeAfterAStop) {
    if (!start({"term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    // SIGSTOP cannot be caught, so os9run gets no chance to prepare; what puts its mode back has
    // to happen after SIGCONT.
    kill(terminal.child, SIGSTOP);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &terminal.before), 0);
    kill(terminal.child, SIGCONT);
    // No Return follows, so in the line mode just set from outside this key would not reach the
    // read.
    terminal.type("a");
    ASSERT_TRUE(terminal.expect("got 61" + eol));
    terminal.type("q");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, APasswordStaysHiddenAfterAStop) {
    if (!start({"term_pass", "x"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("password: "));
    kill(terminal.child, SIGSTOP);
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &terminal.before), 0);
    kill(terminal.child, SIGCONT);
    long deadline = now_ms() + 10000;
    // kill() returns before the continued process has acted. Typing earlier could show the
    // password through the echo set above, so the test polls for up to ten seconds until echo is
    // off.
    while (echoes() && now_ms() < deadline)
        usleep(1000);
    EXPECT_FALSE(echoes());
    size_t typed = terminal.screen.size();
    terminal.type("hidden\n");
    ASSERT_TRUE(terminal.expect("length 07" + eol));
    EXPECT_EQ(since(typed).find("hidden"), std::string::npos);
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

// The option section is the run's, as on OS-9: what a child sets lasts
// for its parent, until the run ends and the terminal is given back.
TEST_F(TermTest, EchoAChildTurnsOffStaysOffForItsParent) {
    // term_fork takes a letter for what the parent does first, then the child's command line. With
    // "e" the parent turns echo off, with "i" it catches the interrupt, with "-" it does neither.
    if (!start({"term_fork", "-", "term_pass", "x"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("password: "));
    terminal.type("pw\n");
    // The number is the child's exit status in hex, printed when the parent's wait ends.
    ASSERT_TRUE(terminal.expect("waited 00" + eol));
    ASSERT_TRUE(terminal.expect("parent: "));
    size_t typed = terminal.screen.size();
    terminal.type("ab\n");
    ASSERT_TRUE(terminal.expect("length 03" + eol));
    EXPECT_EQ(since(typed).find("ab"), std::string::npos);
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, EchoAChildTurnsOnStaysOnForItsParent) {
    if (!start({"term_fork", "e", "term_pass", "r"})) GTEST_SKIP() << "no pty";
    // The parent's "e" came first, so the child starts with 00 here, where term_pass started alone
    // reports 01.
    ASSERT_TRUE(terminal.expect("echo 00" + eol)) << "the child sees its parent's options";
    ASSERT_TRUE(terminal.expect("password: "));
    terminal.type("pw\n");
    ASSERT_TRUE(terminal.expect("again: "));
    terminal.type("on\n");
    ASSERT_TRUE(terminal.expect("waited 00" + eol));
    ASSERT_TRUE(terminal.expect("parent: "));
    size_t typed = terminal.screen.size();
    terminal.type("shown\n");
    ASSERT_TRUE(terminal.expect("length 06" + eol));
    EXPECT_NE(since(typed).find("shown"), std::string::npos);
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(TermTest, KeysOfAChildWithoutEchoAreNotShown) {
    if (!start({"term_fork", "e", "term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    terminal.type("s");
    // Nothing stands between the prompt and "got", unlike the "key? agot 61" of a run with echo
    // on; 73 is 's'.
    ASSERT_TRUE(terminal.expect("key? got 73" + eol));
    terminal.type("q");
    ASSERT_TRUE(terminal.expect("parent: "));
    terminal.type("x\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

// Ctrl-C reaches the parent and the child at once; the child must not put
// its parent's echo-off back after the parent has given the terminal back.
TEST_F(TermTest, CtrlCEndingParentAndChildGivesTheTerminalBack) {
    if (!start({"term_fork", "e", "term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    // The terminal sends SIGINT to its whole foreground process group, not just to the process
    // that is reading.
    terminal.type("\x03");
    ASSERT_TRUE(terminal.finish());
    usleep(100000); // the child may end after its parent
    EXPECT_TRUE(terminal.attributes_restored());
}

// A parent that catches the signal (as a shell does) puts its line mode
// back when its F$Wait ends.
TEST_F(TermTest, CtrlCEndingTheChildOnlyGivesTheParentItsLineMode) {
    if (!start({"term_fork", "i", "term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    terminal.type("\x03");
    ASSERT_TRUE(terminal.expect("waited 03" + eol)) << "the child ended by S$Intrpt";
    ASSERT_TRUE(terminal.expect("parent: "));
    terminal.type("x\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

// The host process os9run forked for its OS-9 child, or -1.
pid_t only_child(pid_t parent) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

TEST_F(TermTest, AParentGetsItsLineModeBackFromAChildKilledWhileReadingKeys) {
    if (!start({"term_fork", "-", "term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    pid_t child = only_child(terminal.child);
    if (child <= 0) GTEST_SKIP() << "no /proc children list";
    // Shows that the child has line mode off when it is killed, so that the parent really has
    // something to put back.
    EXPECT_FALSE(line_mode());
    // SIGKILL leaves the child no chance to restore anything, so the parent must do it when its
    // wait ends with e4, 14 * 16 + 4 = 228.
    kill(child, SIGKILL);
    ASSERT_TRUE(terminal.expect("waited e4" + eol)) << "228: killed";
    ASSERT_TRUE(terminal.expect("parent: "));
    terminal.type("x\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

// os9run between two host pipes, as in "os9run term_ask 2>&1 | cat": the
// test reads its output while its input is still open.
process_spec piped(const os9_session& session, const std::vector<std::string>& arguments) {
    process_spec spec = session.spec(arguments);
    // The input stays open until finish(), so an end of file cannot be what brings the output out.
    spec.end = input_end::at_finish;
    spec.errors_to_output = true;
    return spec;
}

TEST_F(TermTest, APromptToAPipeShowsBeforeTheAnswerIsRead) {
    running_process run(piped(session, {"term_ask"}));
    // Nothing has been typed yet: a prompt held back in a buffer would leave the program waiting
    // for input and this call waiting for the prompt.
    ASSERT_TRUE(run.expect("Name? "));
    run.type("Bob\n");
    ASSERT_TRUE(run.expect("Hello, Bob\n"));
    process_result result = run.finish();
    EXPECT_EQ(result.exit_status, 0);
    // A pipe has no echo, so "Bob" appears once, in the answer.
    EXPECT_EQ(result.out, "Name? Hello, Bob\n");
}

TEST_F(TermTest, OutputShowsBeforeASleep) {
    running_process run(piped(session, {"term_wait", "s"}));
    // Seeing the text is the whole test; the run is not finished here but left to the destructor
    // of running_process.
    EXPECT_TRUE(run.expect("sleeping"));
}

TEST_F(TermTest, OutputShowsBeforeAWaitForAChild) {
    running_process run(piped(session, {"term_wait", "w"}));
    // Both texts must show while the answer is still untyped, the parent's first and then the
    // question.
    ASSERT_TRUE(run.expect("waiting"));
    ASSERT_TRUE(run.expect("Name? "));
    run.type("Al\n");
    ASSERT_TRUE(run.expect("done\n"));
    EXPECT_EQ(run.finish().exit_status, 0);
}

// In lines a "[" opens every line the program read and "\n" stands for its end; the final
// end-of-file error is added by the test.
struct crlf_case {
    const char* name;
    std::string input;
    std::string lines;
};

class TermLines : public TermTest, public ::testing::WithParamInterface<crlf_case> {};

TEST_P(TermLines, AHostLineEndingInCrLfIsOneLine) {
    // The two kinds differ when a reader looks past a CR for an LF: a file can be set back by a
    // byte, a pipe cannot.
    for (input_kind kind : {input_kind::pipe, input_kind::file}) {
        os9_result result = session.run({"term_lines"}, GetParam().input, kind);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, GetParam().lines + "ed3")
            << (kind == input_kind::file ? "file" : "pipe");
    }
}

// In the last case LF ends "a" and the CR after it ends an empty line, so "[" stands alone before
// "[b". An unfinished last line such as "z" is still delivered, without a line end, and the end of
// file follows it.
INSTANTIATE_TEST_SUITE_P(
    Input, TermLines,
    ::testing::Values(crlf_case{"CrLf", "a\nb\n", "[a\n[b\n"},
                      crlf_case{"EmptyLinesStay", "\n\nx\n\n", "[\n[\n[x\n[\n"},
                      crlf_case{"CrAloneAndLfAlone", "x\ry\nz", "[x\n[y\n[z"},
                      crlf_case{"LfCrIsTwoLineEnds", "a\n\rb\n", "[a\n[\n[b\n"}),
    [](const ::testing::TestParamInfo<crlf_case>& info) { return std::string(info.param.name); });

} // namespace
