// The debugger as a user meets it: the real tavo, tavo-srec and os9run on
// a pseudo-terminal (typed at as a person types) or on pipes, with
// programs and modules of our own assembled by the real tavo-asm with -s.
// Every way out is checked for the terminal's attributes.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>
#include <vector>

#include "tests/support/os9_root.h"
#include "tests/support/process.h"

namespace {

// The root for both builders below: board programs are taken from its programs folder and OS-9
// modules from its modules folder.
const std::string sources = DEBUG_SOURCES;
constexpr char debug_key = 0x1D; // Ctrl-]: the board's escape key in serial mode
constexpr char quit_key = 0x1C;  // Ctrl-\: the terminal's quit key, os9run's debug key

// tavo-asm with the arguments; the test stops when it fails.
void assemble(const std::vector<std::string>& arguments) {
    // The program's own path fills argv[0]; the caller's arguments follow it.
    std::vector<std::string> argv{TAVO_ASM_BIN};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_result run = run_process(TAVO_ASM_BIN, argv, "");
    // ASSERT_EQ leaves the function with a bare return, so a helper using it has to return void.
    // The assembler's error text goes into the failure message.
    ASSERT_EQ(run.exit_status, 0) << run.err;
}

// A board program of tests/debug/programs assembled for tavo ($C000) or
// tavo-srec ($FF40), with its symbol file beside it.
struct board_program {
    // Paths in the scratch folder, not contents; they are usable as long as that folder exists.
    std::string image, symbols;
};

board_program build_board_program(const scratch_directory& folder, const std::string& name,
                                  bool srec = false) {
    board_program program{folder.file(name + (srec ? ".s19" : ".hex")), folder.file(name + ".sym")};
    // The port address is given on the command line, so one source serves both boards. The code
    // itself stays where it is: TWICE is at $011b in either format.
    assemble({"-f", srec ? "srec" : "ihex", "-D", srec ? "ACIA=$FF40" : "ACIA=$C000", "-s",
              program.symbols, "-o", program.image, sources + "/programs/" + name + ".asm"});
    return program;
}

// A module of tests/debug/modules into the session's CMDS; its symbols at
// the returned path.
std::string install_module(const os9_session& session, const std::string& name) {
    std::string symbols = session.work.file(name + ".sym");
    // The module goes where the session looks for commands, while the symbol file stays in the
    // work folder and is seen by os9run only if a test passes it with --symbols.
    assemble({"-f", "os9", "-s", symbols, "-o", session.root.file("CMDS/" + name),
              sources + "/modules/" + name + ".asm"});
    return symbols;
}

// Any program on the slave side of a pseudo-terminal, as its controlling
// terminal, with the attributes a user's shell leaves.
bool start_on_terminal(pty_session& terminal, const std::string& binary,
                       const std::vector<std::string>& arguments,
                       const os9_session* environment = nullptr) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables;
    if (environment) variables = environment->full_environment();
    // This runs in the child. With a session it moves to the work folder and replaces the whole
    // environment; without one it keeps the folder and environment of the test.
    auto program = [&] {
        // _exit ends the child without running the exit handlers and buffer flushes it inherited
        // from the test process. 126 is the shell's status for a command that could not be run.
        if (environment && chdir(environment->work.path().c_str()) != 0) _exit(126);
        if (environment)
            execve(binary.c_str(), exec_pointers(argv).data(), exec_pointers(variables).data());
        else
            execv(binary.c_str(), exec_pointers(argv).data());
    };
    // The quit character is set explicitly, so that typing quit_key makes the terminal raise
    // SIGQUIT whatever its default settings are.
    return terminal.start(program, [](termios& settings) { settings.c_cc[VQUIT] = quit_key; });
}

// Waits until the terminal's local modes have the bits of on and none of off.
bool terminal_mode_becomes(const pty_session& terminal, tcflag_t on, tcflag_t off) {
    // Another process changes the modes at a moment the test can't know, so they are polled every
    // 10 ms for up to ten seconds.
    long deadline = monotonic_ms() + 10000;
    while (monotonic_ms() < deadline) {
        tcflag_t modes = terminal.attributes().c_lflag;
        if ((modes & on) == on && (modes & off) == 0) return true;
        usleep(10000);
    }
    return false;
}

// Reads the terminal until text appears after position from.
bool expect_after(pty_session& terminal, const std::string& text, size_t from) {
    long deadline = monotonic_ms() + 10000;
    while (terminal.screen.find(text, from) == std::string::npos) {
        if (monotonic_ms() > deadline) return false;
        // The awaited string is a single NUL, built by count because a plain literal would give an
        // empty string. The call serves only to read for up to 50 ms; its result is ignored and
        // the loop searches the screen itself.
        terminal.expect(std::string(1, '\0'), 50); // what has arrived meanwhile
    }
    return true;
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper and the test would go on.
#define START_OR_SKIP(...)                                                                         \
    if (!start_on_terminal(__VA_ARGS__)) GTEST_SKIP() << "no pseudo-terminal"

TEST(BoardDebugger, BreakpointBacktraceStepsAndSymbols) {
    scratch_directory folder;
    board_program twice = build_board_program(folder, "twice");
    pty_session terminal;
    // With --break alone the program runs straight to the breakpoint, so no command is typed
    // before the first stop.
    START_OR_SKIP(terminal, TAVO_BIN,
                  {"--symbols", twice.symbols, "--break", "TWICE", twice.image});
    ASSERT_TRUE(terminal.expect("breakpoint 1 at $011b <TWICE>")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("=> 011b| 48             ASLA")) << terminal.screen;
    terminal.type("bt\n");
    // JSR at $010a is three bytes long, so the return address is $010d. It lies at s+0 because
    // TWICE has pushed nothing yet.
    ASSERT_TRUE(
        terminal.expect("#0  s+0   $010d <START+13>  called from $010a <START+10>: JSR TWICE"))
        << terminal.screen;
    terminal.type("s\n");
    // A step prints the instruction with the registers as it left them: A was 3 and ASLA doubled
    // it to 06.
    ASSERT_TRUE(terminal.expect("011b| 48             ASLA                    cc=50 a=06"))
        << terminal.screen;
    terminal.type("\n"); // Enter repeats the step
    // After RTS the return address is off the stack, so S is back at the $8000 the program loaded
    // at its start.
    ASSERT_TRUE(
        terminal.expect("011c| 39             RTS                     cc=50 a=06 b=00 dp=00 "
                        "x=0000 y=0000 u=0000 s=8000"))
        << terminal.screen;
    terminal.type("u START 3\n");
    // The third instruction from START: LDS takes four bytes at $0100 and the next one three at
    // $0104, which leads to $0107.
    ASSERT_TRUE(terminal.expect("   0107| b7 01 29       STA COUNT")) << terminal.screen;
    // A bare b lists the breakpoints. The new one is number 2, because --break already made number
    // 1.
    terminal.type("b PUTCH+3\nb\n");
    ASSERT_TRUE(terminal.expect("  2  break at $0120 <PUTCH+3>")) << terminal.screen;
    // Breakpoint 2 lies inside PUTCH and would stop the program before its output was complete, so
    // it is deleted first.
    terminal.type("d 2\nc\n");
    ASSERT_TRUE(terminal.expect("6\r")) << terminal.screen;
    // The invalid instruction stops it before the board's report.
    ASSERT_TRUE(terminal.expect("invalid instruction (transfer register)")) << terminal.screen;
    // The debugger has stopped ahead of the report, so its text must not be on the screen yet; the
    // next c lets it through.
    EXPECT_EQ(terminal.screen.find("invalid transfer register"), std::string::npos);
    terminal.type("c\n");
    ASSERT_TRUE(terminal.finish());
    // The report's pc is the address after the two-byte transfer, which is $011b, where TWICE
    // begins.
    EXPECT_NE(terminal.screen.find("invalid transfer register : pc = [011b]"), std::string::npos)
        << terminal.screen;
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(BoardDebugger, StepOverAJsrThenAChangedRegisterGivesAnotherResult) {
    scratch_directory folder;
    board_program twice = build_board_program(folder, "twice");
    pty_session terminal;
    START_OR_SKIP(terminal, TAVO_BIN, {"--debug", twice.image});
    ASSERT_TRUE(terminal.expect("stopped before the first instruction, at $0100"))
        << terminal.screen;
    // The debugger's line mode: the terminal edits and echoes the line.
    EXPECT_TRUE(terminal_mode_becomes(terminal, ICANON | ECHO, 0));
    terminal.type("s 3\n");
    // Three steps cover LDS, the load of A and STA. No symbol file was given, so the target is
    // shown as $011B and not as TWICE.
    ASSERT_TRUE(terminal.expect("=> 010a| bd 01 1b       JSR $011B")) << terminal.screen;
    // n runs the whole subroutine as one step: the next stop is $010d, after the JSR, and A
    // already holds the doubled value.
    terminal.type("n\n");
    ASSERT_TRUE(terminal.expect("010a| bd 01 1b       JSR $011B               cc=50 a=06"))
        << terminal.screen;
    ASSERT_TRUE(terminal.expect("=> 010d| 8b 30          ADDA #$30")) << terminal.screen;
    // The program turns the value into a digit with ADDA #$30, so 4 becomes $34 and prints as 4
    // where the untouched 6 would print as 6.
    terminal.type("r a=4\n");
    ASSERT_TRUE(terminal.expect("pc=010d a=04")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.expect("4\r")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("invalid instruction")) << terminal.screen;
    terminal.type("q\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_NE(terminal.screen.find("stopped by the escape key"), std::string::npos);
    EXPECT_EQ(terminal.screen.find("invalid transfer register"), std::string::npos)
        << "q ends the program as the escape key does, with no report";
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(BoardDebugger, ChangedMemoryAndAWatchpointOnAWrite) {
    scratch_directory folder;
    board_program twice = build_board_program(folder, "twice");
    pty_session terminal;
    START_OR_SKIP(terminal, TAVO_BIN, {"--debug", "--symbols", twice.symbols, twice.image});
    ASSERT_TRUE(terminal.expect("(debug) ")) << terminal.screen;
    terminal.type("e VALUE 2\nm VALUE 2\n");
    // Two bytes from $0128: VALUE with its new 02, then COUNT at $0129, still 00 because the STA
    // has not run.
    ASSERT_TRUE(terminal.expect("0128  02 00 ")) << terminal.screen;
    terminal.type("w COUNT\nc\n");
    // The watchpoint stops after the writing instruction has finished, so the STA is shown as done
    // and the arrow is already on the JSR behind it.
    ASSERT_TRUE(terminal.expect("0107| b7 01 29       STA COUNT")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("watchpoint 1: wrote $02 to $0129 <COUNT>")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("=> 010a| bd 01 1b       JSR TWICE")) << terminal.screen;
    // A watchpoint on the port's page: the program's status reads.
    terminal.type("d 1\nw ACIA r\nc\n");
    ASSERT_TRUE(terminal.expect("watchpoint 2: read $02 from $c000 <ACIA>")) << terminal.screen;
    // A bare d deletes what is left; otherwise the program's further status reads would stop it
    // again before the digit came out. VALUE was 2, so the digit is 4.
    terminal.type("d\nc\n");
    ASSERT_TRUE(terminal.expect("4\r")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("invalid instruction")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(BoardDebugger, TheDebugKeyStopsALoopThatNeverReadsThePort) {
    scratch_directory folder;
    board_program loop = build_board_program(folder, "loop");
    pty_session terminal;
    START_OR_SKIP(terminal, TAVO_BIN, {"--debug", "--symbols", loop.symbols, loop.image});
    ASSERT_TRUE(terminal.expect("(debug) ")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.expect("looping")) << terminal.screen;
    // The program's serial-terminal mode is back while it runs.
    ASSERT_TRUE(terminal_mode_becomes(terminal, 0, ICANON | ECHO));
    // A second round shows that the key still works after the program has been stopped and
    // continued once.
    for (int round = 0; round < 2; round++) {
        // Taken before the key is typed, so that the second round can't be satisfied by the first
        // round's message.
        size_t from = terminal.screen.size();
        terminal.type(std::string(1, debug_key));
        // The last digit of the address is left open, since the key may catch the loop at any of
        // its instructions.
        ASSERT_TRUE(expect_after(terminal, "stopped by the debug key at $010", from))
            << terminal.screen;
        ASSERT_TRUE(expect_after(terminal, "<LOOP", from)) << terminal.screen;
        EXPECT_TRUE(terminal_mode_becomes(terminal, ICANON | ECHO, 0));
        terminal.type("r x=0\nc\n");
        ASSERT_TRUE(terminal_mode_becomes(terminal, 0, ICANON | ECHO));
    }
    // One more stop, because q can only be given at the prompt.
    terminal.type(std::string(1, debug_key));
    ASSERT_TRUE(terminal.expect("(debug) ")) << terminal.screen;
    terminal.type("q\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_NE(terminal.screen.find("stopped by the escape key"), std::string::npos);
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(BoardDebugger, AStopSignalAtThePromptEndsTheBoardAsWithoutTheDebugger) {
    scratch_directory folder;
    board_program loop = build_board_program(folder, "loop");
    pty_session terminal;
    START_OR_SKIP(terminal, TAVO_BIN, {"--debug", loop.image});
    ASSERT_TRUE(terminal.expect("(debug) ")) << terminal.screen;
    kill(terminal.child, SIGTERM);
    ASSERT_TRUE(terminal.finish());
    // The process has to die of the signal itself, not exit with a status, and must still have put
    // the terminal back first.
    EXPECT_EQ(terminal.signal, SIGTERM);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(BoardDebugger, TavoSrecStopsAtItsBreakpoint) {
    scratch_directory folder;
    board_program twice = build_board_program(folder, "twice", true);
    pty_session terminal;
    // A breakpoint can be a plain hexadecimal address, so no symbol file is needed, and the stop
    // is then shown without a name.
    START_OR_SKIP(terminal, TAVO_SREC_BIN, {"--break", "$011b", twice.image});
    ASSERT_TRUE(terminal.expect("breakpoint 1 at $011b")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.expect("6\r")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("invalid instruction")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

// With no terminal at all the commands come from standard input and the
// debugger's lines go to standard error, never into the program's output.
TEST(BoardDebugger, OnPipesItsOutputStaysOutOfTheProgramsOutput) {
    scratch_directory folder;
    board_program twice = build_board_program(folder, "twice");
    // The debugger has read its commands up to the c when the program runs,
    // so the program's status reads find the input at its end.
    process_result run = run_process(TAVO_BIN, {TAVO_BIN, "--debug", twice.image}, "s\nr b=1\nc\n",
                                     [] { setsid(); });
    // The comparison is exact: one prompt or trace line on standard output would break it.
    EXPECT_EQ(run.out, "6\r\n");
    // Input from a pipe is not echoed, so the step's line follows directly after the prompt.
    EXPECT_NE(run.err.find("(debug) 0100| 10 ce 80 00    LDS #$8000"), std::string::npos)
        << run.err;
    // LDS is four bytes long, so one step leads from $0100 to $0104. Changing B does not disturb
    // the result, which the program computes in A.
    EXPECT_NE(run.err.find("(debug) pc=0104 a=00 b=01"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("invalid instruction (transfer register)"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.exit_status, 0);

    // The end of the commands ends the program as q does.
    run = run_process(TAVO_BIN, {TAVO_BIN, "--debug", twice.image}, "", [] { setsid(); });
    // Nothing was printed because the input ended at the first prompt, before the program had run.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("end of the debugger's input"), std::string::npos) << run.err;
    EXPECT_EQ(run.exit_status, 0);
}

TEST(BoardDebugger, UnusableOptionsAreRefusedBeforeTheRun) {
    scratch_directory folder;
    board_program twice = build_board_program(folder, "twice");
    struct refusal {
        std::vector<std::string> arguments;
        std::string message;
    };
    const refusal cases[] = {
        {{"--break", "nosuch", twice.image}, "tavo: --break nosuch: unknown symbol 'nosuch'\n"},
        {{"--symbols", folder.file("none.sym"), twice.image},
         "tavo: " + folder.file("none.sym") + ": No such file or directory\n"},
        {{"--symbols", twice.image, twice.image},
         "tavo: " + twice.image + ":1: not a symbol line (NAME $HHHH)\n"},
        {{twice.image, "--break"}, "tavo: missing address after the option: --break\n"},
    };
    for (const refusal& c : cases) {
        std::vector<std::string> argv{TAVO_BIN};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        process_result run = run_process(TAVO_BIN, argv, "", [] { setsid(); });
        EXPECT_EQ(run.exit_status, 1) << c.message;
        // Only the beginning is compared, so more text may follow the message.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
        // The program would have printed its digit here, so empty output shows that it was not
        // run.
        EXPECT_EQ(run.out, "");
    }
}

TEST(Os9Debugger, BreakAtTheEntryStepOverAServiceCallAndBreakOnFork) {
    os9_session session;
    std::string symbols = install_module(session, "dbgfork");
    install_module(session, "dbgkid");
    pty_session terminal;
    START_OR_SKIP(terminal, OS9RUN_BIN, {"--debug", "--symbols", symbols, "dbgfork"}, &session);
    ASSERT_TRUE(terminal.expect("stopped before the first instruction, at $081d <start>"))
        << terminal.screen;
    // The registers as the process start sets them: U the data area, S and X
    // the parameters, Y their end.
    ASSERT_TRUE(terminal.expect("pc=081d a=00 b=01 d=0001 x=09ff y=0a00 u=0900 s=09ff dp=09"))
        << terminal.screen;
    // Breakpoints are numbered in the order typed, so F$Fork is 2 and I$WritLn is 3, although the
    // program reaches the write first.
    terminal.type("b twice\nb svc F$Fork\nb svc I$WritLn\nc\n");
    ASSERT_TRUE(terminal.expect("breakpoint 1 at $0855 <twice>")) << terminal.screen;
    terminal.type("bt\n");
    ASSERT_TRUE(terminal.expect("called from $081f <start+2>: BSR twice")) << terminal.screen;
    terminal.type("c\n");
    // Offsets from a symbol are decimal: $0831 - $081d is $14, shown as start+20.
    ASSERT_TRUE(terminal.expect("breakpoint 3: service call I$WritLn at $0831 <start+20>"))
        << terminal.screen;
    terminal.type("n\n");
    ASSERT_TRUE(terminal.expect("6\r")) << terminal.screen;
    ASSERT_TRUE(terminal.expect("0831| 10 3f          OS9 I$WritLn            cc=00 a=01"))
        << terminal.screen;
    // A service call takes three bytes, $10 $3f and the call's code, so the step ends at $0834.
    ASSERT_TRUE(terminal.expect("=> 0834| 25")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.expect("breakpoint 2: service call F$Fork at $0845 <start+40>"))
        << terminal.screen;
    // All breakpoints are cleared first, then n steps over the fork as a single instruction.
    terminal.type("d\nn\n");
    // The child runs without the debugger; the parent stops after the call.
    ASSERT_TRUE(terminal.expect("kid\r")) << terminal.screen;
    // F$Fork returns the new process's number in A, here 2.
    ASSERT_TRUE(terminal.expect("0845| 10 3f          OS9 F$Fork              cc=04 a=02"))
        << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(Os9Debugger, TheQuitKeyStopsALoopAndQEndsItAsTheAbortKeyWould) {
    os9_session session;
    install_module(session, "dbgloop");
    pty_session terminal;
    START_OR_SKIP(terminal, OS9RUN_BIN, {"--debug", "dbgloop"}, &session);
    ASSERT_TRUE(terminal.expect("(debug) ")) << terminal.screen;
    terminal.type("c\n");
    ASSERT_TRUE(terminal_mode_becomes(terminal, 0, 0));
    // A short pause so that c has been carried out and the module is in its loop when the key
    // arrives.
    usleep(100000);
    terminal.type(std::string(1, quit_key));
    // Only the first digits of the address are fixed, as the loop may be caught at any of its
    // instructions.
    ASSERT_TRUE(terminal.expect("stopped by the debug key at $08")) << terminal.screen;
    terminal.type("r\nq\n");
    ASSERT_TRUE(terminal.finish());
    // Here the program exits normally with the status a shell gives for a death by SIGQUIT, 128 +
    // 3 = 131, so exit_status is checked and not the signal.
    EXPECT_EQ(terminal.exit_status, 128 + SIGQUIT);
    EXPECT_TRUE(terminal.attributes_restored());
}

// In a forked child the session's environment and working directory, as a
// shell gives them, and no controlling terminal.
void enter_without_terminal(const os9_session& session) {
    setsid();
    if (chdir(session.work.path().c_str()) != 0) _exit(126);
    // The environment is emptied first, so that no variable of the person running the tests
    // reaches os9run.
    clearenv();
    // putenv keeps the pointer it is given. The strings of this loop are temporary, so each one is
    // copied and the copy is left allocated.
    for (const std::string& variable : session.full_environment())
        putenv(strdup(variable.c_str()));
}

TEST(Os9Debugger, AnInvalidInstructionStopsBeforeTheReport) {
    os9_session session;
    install_module(session, "dbgbad");
    // At the stop PC is already past the two-byte instruction, so m pc-2 2 shows the instruction
    // itself, 1f 81, which is TFR A,X.
    process_result run = run_process(OS9RUN_BIN, {OS9RUN_BIN, "--debug", "dbgbad"},
                                     "c\nm pc-2 2\nc\n", [&] { enter_without_terminal(session); });
    size_t stop = run.err.find("invalid instruction (transfer register)");
    size_t report = run.err.find("invalid transfer register : pc = [");
    ASSERT_NE(stop, std::string::npos) << run.err;
    ASSERT_NE(report, std::string::npos) << run.err;
    // Both texts go to the same stream, so their positions give the order in which they were
    // printed.
    EXPECT_LT(stop, report);
    EXPECT_NE(run.err.find(" 1f 81 "), std::string::npos) << "memory at the stop: " << run.err;
    // After this report os9run exits with 1, unlike the board programs, which end with 0.
    EXPECT_EQ(run.exit_status, 1);
}

TEST(Os9Debugger, OnPipesTheCommandsComeFromStandardInput) {
    os9_session session;
    install_module(session, "dbgfork");
    install_module(session, "dbgkid");
    // --break without --debug is enough to start the debugger, and the first command is then read
    // at the breakpoint.
    std::vector<std::string> argv{OS9RUN_BIN, "--break", "$0855", "dbgfork"};
    process_result run =
        run_process(OS9RUN_BIN, argv, "r a=4\nc\n", [&] { enter_without_terminal(session); });
    // The stop is at the entry of twice, before the doubling, so setting A to 4 makes the program
    // print 8.
    EXPECT_EQ(run.out.substr(0, 1), "8") << run.err;
    EXPECT_NE(run.out.find("kid"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("breakpoint 1 at $0855"), std::string::npos) << run.err;
    EXPECT_EQ(run.exit_status, 0);
}

} // namespace
