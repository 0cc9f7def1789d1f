// The kernel's services as programs meet them, through the real os9run:
// process ids, signals from F$Send and from the keyboard, F$SSWI,
// I$Attach, services the runner lacks, module checks, and the runner's
// own options, traces and exit statuses.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/os9_root.h"

namespace {

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so a missing
// trace shows up as a failed search.
std::string contents(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Each search starts one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

TEST(KernelProcesses, EveryChildHasItsOwnIdAndWaitGivesItBack) {
    os9_session session{MODULES_DIR};
    session.install("kernel_ids");
    session.install("kernel_idkid");
    os9_result result = session.run({"kernel_ids"});
    // The children end in either order.
    std::string in_order = "waited for its child 02\nwaited for its child 03\n";
    std::string reversed = "waited for its child 03\nwaited for its child 02\n";
    // Takes the order that really occurred; when neither did, the reversed text is used and the
    // comparison of the whole output fails and shows it.
    std::string waits = result.out.find(in_order) != std::string::npos ? in_order : reversed;
    EXPECT_EQ(result.out, "own id 01\n"
                          "forked 02\n"
                          "forked 03\n" +
                              waits + "no more children: error e2\n");
    // One child ends with status 3, and the runner must print no error line for it.
    EXPECT_EQ(result.err, "") << "a child's status is its parent's to report";
    EXPECT_EQ(result.exit_status, 0);
}

TEST(KernelSignals, AnInterceptRoutineRunsForASignalToItself) {
    os9_session session{MODULES_DIR};
    session.install("kernel_icpt");
    os9_result result = session.run({"kernel_icpt"});
    // The S$Wake line still shows 05, so waking the process did not pass a new signal to the
    // routine. Process 200 does not exist, which gives e0, or 224.
    EXPECT_EQ(result.out, "intercepted signal 05\n"
                          "with its data pointer and registers kept\n"
                          "after S$Wake still 05\n"
                          "to process 200: error e0\n")
        << "without a routine the last signal ends it before it says it is alive";
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 7);
}

TEST(KernelSignals, SendReachesTheChildrenByTheirIds) {
    os9_session session{MODULES_DIR};
    for (const char* module :
         {"kernel_signal", "kernel_sleeper", "kernel_catcher", "kernel_napper"})
        session.install(module);
    os9_result result = session.run({"kernel_signal"});
    // The whole text is compared, so the four children must also be reported in this order.
    EXPECT_EQ(result.out, "child ended with status 09\n"   // no intercept routine
                          "child ended with status 00\n"   // S$Kill, routine or not
                          "child ended with status 14\n"   // its routine got signal 4
                          "child ended with status 07\n"); // woken by S$Wake
    EXPECT_EQ(result.exit_status, 0);
}

// The terminal sends the keyboard's signals to the whole foreground group:
// the command without a routine ends, the shell with one goes on.
TEST(KernelSignals, TheKeyboardEndsTheCommandAndTheShellGoesOn) {
    os9_session session{MODULES_DIR};
    session.install("kernel_shell");
    session.install("kernel_sleeper");
    pty_session terminal;
    if (!terminal.start(session, {"kernel_shell"})) GTEST_SKIP() << "no pty";
    // The key may be typed only once the command is asleep; sent earlier, the signal could arrive
    // before the command has started.
    ASSERT_TRUE(terminal.expect("sleeping"));
    terminal.type("\x03"); // Ctrl-C
    EXPECT_TRUE(terminal.expect("command ended with status 03"));
    const std::string first_round_end = "shell intercepted signal 03";
    // Must stop the test when it fails: the erase below relies on this text being on the screen.
    ASSERT_TRUE(terminal.expect(first_round_end));
    // The screen keeps all earlier output. Without the erase, the next wait for "sleeping" would
    // match the first round's text at once, and the key would be typed too soon.
    terminal.screen.erase(0, terminal.screen.find(first_round_end) + first_round_end.size());
    ASSERT_TRUE(terminal.expect("sleeping"));
    terminal.type("\x1c"); // Ctrl-\ .
    EXPECT_TRUE(terminal.expect("command ended with status 02"));
    EXPECT_TRUE(terminal.expect("shell intercepted signal 02"));
    EXPECT_TRUE(terminal.expect("shell goes on"));
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(KernelSignals, AKeyboardInterruptEndsTheRunnersCommandWith130) {
    os9_session session{MODULES_DIR};
    session.install("kernel_sleeper");
    pty_session terminal;
    if (!terminal.start(session, {"kernel_sleeper"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("sleeping"));
    terminal.type("\x03");
    ASSERT_TRUE(terminal.finish());
    // 128 plus SIGINT's number 2, the status shells give for an interrupted command.
    EXPECT_EQ(terminal.exit_status, 130);
    // The runner ends by an ordinary exit with that status, not by the signal itself.
    EXPECT_EQ(terminal.signal, 0);
    EXPECT_NE(terminal.screen.find("\r\n"), std::string::npos) << "a new line after the ^C";
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(KernelSignals, AQuitSignalToTheGroupEndsWith131) {
    os9_session session{MODULES_DIR};
    session.install("kernel_sleeper");
    pty_session terminal;
    if (!terminal.start(session, {"kernel_sleeper"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("sleeping"));
    // The negative number addresses the whole group, as a key on the terminal would. The status is
    // then 128 plus SIGQUIT's number 3.
    kill(-terminal.child, SIGQUIT); // os9run leads its own process group
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 131);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST(KernelServices, SswiGivesSwiAndSwi3ARoutineOfTheProgram) {
    os9_session session{MODULES_DIR};
    session.install("kernel_sswi");
    os9_result result = session.run({"kernel_sswi"});
    EXPECT_EQ(result.out, "SWI: E and masks d0\n"
                          "SWI3: E and masks 80\n"
                          "F$SSWI 4: error e3\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST(KernelServices, AttachFindsTheRunnersDevicesByTheirWholeName) {
    os9_session session{MODULES_DIR};
    session.install("kernel_attach");
    os9_result result = session.run({"kernel_attach"});
    // The byte count shows how far the name was read: five for "/term", four for "dd" with two
    // spaces. The "dd" in the refusals is the error number in hex, 221, and not the device.
    EXPECT_EQ(result.out, "attached and detached, name bytes 05\n" // "/term"
                          "attached and detached, name bytes 04\n" // "dd" and its spaces
                          "refused: error dd\n"
                          "refused: error dd\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST(KernelServices, AServiceTheRunnerLacksFailsAndIsNamedOnce) {
    os9_session session{MODULES_DIR};
    session.install("kernel_unknown");
    os9_result result = session.run({"kernel_unknown"});
    EXPECT_EQ(result.out, "went on after error d0\n");
    // The whole error output is compared, so a second line for the same service would fail. The
    // program goes on after the error, d0 or 208, and ends with it as its status.
    EXPECT_EQ(result.err, "os9run: service $0b (F$SSpd) not provided\n"
                          "os9run: service $18 (F$GPrDsc) not provided\n"
                          "ERROR #208 - Illegal Service Request\n");
    EXPECT_EQ(result.exit_status, 208);
}

TEST(KernelModules, FilesThatAreNoModulesAreNotRunNorLoaded) {
    os9_session session{MODULES_DIR};
    session.install("kernel_load");
    // The formula gives the same bytes in every run. They begin with 19 and 92, or 13 and 5c in
    // hex, which are not the 87 cd that opens a module.
    std::string random_bytes;
    for (int i = 0; i < 400; i++)
        random_bytes += static_cast<char>((i * 73 + 19) % 251);
    session.root.write("CMDS/junk", random_bytes);
    // Starts from a good module and flips one bit of its header parity. The opening bytes stay
    // right, so the error is 236 and not the 205 of a file that is no module at all.
    std::string odd_parity = session.root.read("CMDS/kernel_load");
    odd_parity[8] = static_cast<char>(odd_parity[8] ^ 0x01);
    session.root.write("CMDS/odd", odd_parity);
    session.root.write("CMDS/empty", "");

    struct example {
        std::string command;
        std::string line;
    };
    for (const example& e : {example{"junk", "ERROR #205 - Illegal Module Header\n"},
                             example{"empty", "ERROR #205 - Illegal Module Header\n"},
                             example{"odd", "ERROR #236 - Bad Module Header\n"}}) {
        // Each file is tried in two ways. Started as the command, it makes the runner itself fail
        // with status 1; loaded by a running program, it makes that program end with the error's
        // own number.
        os9_result started = session.run({e.command});
        EXPECT_EQ(started.err, e.line) << e.command;
        EXPECT_EQ(started.exit_status, 1) << e.command;
        os9_result loaded = session.run({"kernel_load", e.command});
        EXPECT_EQ(loaded.err, e.line) << e.command << ": the program's own error line is enough";
        // "ERROR #" is seven characters long, so the three from position 7 are the number, such as
        // 205.
        EXPECT_EQ(loaded.exit_status, std::stoi(e.line.substr(7, 3))) << e.command;
    }
    // The unchanged module loads, which shows that the refusals above come from the files and not
    // from kernel_load.
    os9_result good = session.run({"kernel_load", "kernel_load"});
    EXPECT_EQ(good.exit_status, 0) << good.err;
}

TEST(KernelRunner, HelpAndVersion) {
    os9_session session{MODULES_DIR};
    os9_result help = session.run({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    // Searching backwards from position 0 can match only there, so this asks whether the text
    // begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: os9run [-h | --help | --version] [--] [command [argument ...]]\n", 0), 0u) << help.out;
    for (const char* topic : {"OSNINEDIR", "OS9RUN_TRACE", "OS9RUN_TRACE_FILE", "Exit status"})
        EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
    EXPECT_EQ(help.err, "");
    os9_result version = session.run({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out.rfind("os9run ", 0), 0u);
    EXPECT_EQ(count_of(version.out, "\n"), 1u);
}

TEST(KernelRunner, TheTraceHasALineForEveryCallOfEveryProcess) {
    os9_session session{MODULES_DIR};
    session.install("kernel_ids");
    session.install("kernel_idkid");
    session.environment.push_back("OS9RUN_TRACE=1");
    os9_result result = session.run({"kernel_ids"});
    EXPECT_EQ(result.exit_status, 0);
    // The six lines are the own id, two forks, two waits and the error at the end.
    EXPECT_EQ(count_of(result.out, "\n"), 6u) << "the program's output as without the trace";
    // The number in brackets is the id of the calling process, so the searches below can tell the
    // parent's calls from those of children 2 and 3.
    EXPECT_NE(result.err.find("[1] F$ID() -> A=01 Y="), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[1] F$Fork(A=11 B=00 X="), std::string::npos);
    EXPECT_NE(result.err.find("\"kernel_idkid\""), std::string::npos);
    EXPECT_NE(result.err.find(") -> A=02 X="), std::string::npos);
    EXPECT_NE(result.err.find("[2] F$ID() -> A=02"), std::string::npos) << "the child's calls";
    EXPECT_NE(result.err.find("[3] F$Exit(B=03) -> ends with status 3"), std::string::npos);
    EXPECT_NE(result.err.find("[1] F$Wait() -> error 226 (No Children)"), std::string::npos);
    // Two waits collect the children and the third finds none left.
    EXPECT_EQ(count_of(result.err, "F$Wait("), 3u);
    // Each call's line holds one arrow before its result. Equal counts mean that no line was
    // broken up and none was written without a result.
    EXPECT_EQ(count_of(result.err, "\n"), count_of(result.err, " -> ")) << "one line per call";
}

TEST(KernelRunner, TheTraceGoesToItsFileAndLevelTwoAddsTheDetails) {
    os9_session session{MODULES_DIR};
    session.install("kernel_ids");
    session.install("kernel_idkid");
    std::string trace = session.work.file("trace.log");
    session.environment.push_back("OS9RUN_TRACE=2");
    // Given by its full path in the work directory, so the test can read the file afterwards
    // through contents().
    session.environment.push_back("OS9RUN_TRACE_FILE=" + trace);
    os9_result result = session.run({"kernel_ids"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "") << "every trace line goes to the file";
    EXPECT_EQ(count_of(result.out, "\n"), 6u);
    std::string lines = contents(trace);
    // These three searches look for the details of level two; the two after them check that the
    // call lines of level one are still written.
    EXPECT_NE(lines.find("Start pc="), std::string::npos) << lines;
    EXPECT_NE(lines.find("'os9::f_fork\n"), std::string::npos);
    EXPECT_NE(lines.find("'os9::i_writln: FD=1"), std::string::npos);
    EXPECT_NE(lines.find("[1] F$Fork("), std::string::npos);
    EXPECT_NE(lines.find("[3] F$Exit(B=03) -> ends with status 3\n"), std::string::npos);

    // Keeps the first two entries and replaces the rest. The list copies both strings before the
    // old vector is overwritten, so reading from it here is sound.
    session.environment = {session.environment[0], session.environment[1], "OS9RUN_TRACE=lots"};
    os9_result refused = session.run({"kernel_ids"});
    EXPECT_EQ(refused.err, "os9run: OS9RUN_TRACE is lots; use 0, 1 or 2\n");
    EXPECT_EQ(refused.exit_status, 1);
    // The setting is refused before the program starts, so there is no output at all.
    EXPECT_EQ(refused.out, "");
}

TEST(KernelRunner, QuietByDefault) {
    os9_session session{MODULES_DIR};
    session.install("kernel_ids");
    session.install("kernel_idkid");
    os9_result result = session.run({"kernel_ids"});
    // The same modules as in the trace tests, but with no trace setting added: even the child's
    // status of 3 and the failed last wait print nothing.
    EXPECT_EQ(result.err, "");
}

} // namespace
