// What a program writes reaches its place, and what cannot is reported, as
// programs meet it through the real os9run: stop signals, a file size
// limit, closed standard streams, OS-9 pipes no one empties, reads of no
// bytes, and modules that cannot be read.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/os9_root.h"

namespace {

// os9run started in the background on pipes the test holds, so that the
// test can act while it runs. in_child runs in the child just before
// os9run starts (a limit, a standard stream closed or redirected).
process_spec background(const os9_session& session, const std::vector<std::string>& arguments,
                        const std::function<void()>& in_child = {}) {
    process_spec spec = session.spec(arguments);
    spec.prepare = in_child;
    return spec;
}

// What output_killed writes to its file.
::testing::AssertionResult holds_the_bytes_written(const std::string& file) {
    if (file == std::string(1000, 'k')) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file has " << file.size() << " bytes";
}

void limit_file_size(rlim_t bytes) {
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A stop signal while the program loops, waits for input or sleeps: the
// bytes it was told are written are in the file, "done" reached standard
// output, and the signal ends os9run as it always did.
TEST(OutputStopSignals, EndTheRunWithEveryPathsBufferedBytesWritten) {
    struct stop_case {
        const char* mode;
        int host_signal;
        int exit_status; // -1: ended by the signal itself
    };
    const stop_case cases[] = {
        {"l", SIGTERM, -1}, {"l", SIGHUP, -1},  {"l", SIGINT, 130}, {"l", SIGQUIT, 131},
        {"r", SIGTERM, -1}, {"r", SIGHUP, -1},  {"r", SIGINT, 130}, {"r", SIGQUIT, 131},
        {"s", SIGTERM, -1}, {"s", SIGINT, 130},
    };
    for (const stop_case& c : cases) {
        std::string name = std::string(c.mode) + " " + strsignal(c.host_signal);
        os9_session session{MODULES_DIR};
        session.install("output_killed");
        running_process run(background(session, {"output_killed", c.mode, "kept"}));
        ASSERT_TRUE(run.expect_error("ready\n")) << name;
        run.send(c.host_signal);
        os9_result result = run.finish();
        EXPECT_TRUE(holds_the_bytes_written(session.work.read("kept"))) << name;
        EXPECT_EQ(result.out, "done\n") << name;
        if (c.exit_status < 0)
            EXPECT_EQ(result.signal, c.host_signal) << name;
        else
            EXPECT_EQ(result.exit_status, c.exit_status) << name;
    }
}

// A program blocked writing to a pipe that no one empties cannot reach its
// next instruction: the stop ends it a little later without that output.
TEST(OutputStopSignals, EndABlockedWriterAfterAWhile) {
    os9_session session{MODULES_DIR};
    session.install("output_flood");
    running_process run(background(session, {"output_flood"}));
    ASSERT_TRUE(run.expect_error("ready\n", 10000, false));
    usleep(200000); // the pipe fills
    run.send(SIGTERM);
    ASSERT_TRUE(run.ends_unread_within(20000)) << "the stop waited for the reader";
    EXPECT_EQ(run.so_far().signal, SIGTERM);
}

// On a terminal the program waits for a key with the terminal in its key
// mode; SIGTERM gives the terminal back as it was.
TEST(OutputStopSignals, GiveTheTerminalBack) {
    os9_session session{MODULES_DIR};
    session.install("output_killed");
    pty_session terminal;
    if (!terminal.start(session, {"output_killed", "k", "kept"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("ready"));
    usleep(100000); // into the key read
    kill(terminal.child, SIGTERM);
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.signal, SIGTERM);
    EXPECT_TRUE(terminal.attributes_restored());
    EXPECT_TRUE(holds_the_bytes_written(session.work.read("kept")));
    EXPECT_NE(terminal.screen.find("done"), std::string::npos);
}

// Writes past a file size limit fail with 248 at the call that meets the
// limit, at I$Close for bytes still buffered, and at F$Exit as the run's
// failure with a message that names the file; the limit is no death.
TEST(OutputHostErrors, AFileSizeLimitIsMediaFullAtTheCallThatMeetsIt) {
    struct limit_case {
        const char* mode;
        rlim_t limit;
        std::string out;
        int exit_status;
        size_t file_size;
    };
    const limit_case cases[] = {
        {"w", 1000, "create ok\nwrite ef8\nclose ok\n", 0, 1000},
        {"c", 100, "create ok\nwrite ok\nclose ef8\n", 0, 100},
        {"e", 100, "create ok\nwrite ok\n", 1, 100},
    };
    for (const limit_case& c : cases) {
        os9_session session{MODULES_DIR};
        session.install("output_full");
        running_process run(
            background(session, {"output_full", c.mode, "f"}, [&] { limit_file_size(c.limit); }));
        os9_result result = run.finish();
        EXPECT_EQ(result.out, c.out) << c.mode;
        EXPECT_EQ(result.exit_status, c.exit_status) << c.mode;
        EXPECT_EQ(session.work.read("f").size(), c.file_size) << c.mode;
        std::string message = "os9run: cannot write " + session.work.file("f") + ": ";
        EXPECT_EQ(result.err.find(message) != std::string::npos, c.exit_status != 0)
            << c.mode << ": " << result.err;
    }
}

TEST(OutputHostErrors, PermissionDeniedIs214) {
    if (geteuid() == 0) GTEST_SKIP() << "root is never denied";
    os9_session session{MODULES_DIR};
    session.install("output_full");
    mkdir(session.work.file("locked").c_str(), 0555);
    os9_result result = session.run({"output_full", "c", "locked/f"});
    EXPECT_EQ(result.out, "create ed6\n");
    EXPECT_EQ(result.exit_status, 214);
}

// A command whose module file is there but cannot be read is not "not
// found": 214, and a message that says what is wrong with the file.
TEST(OutputHostErrors, AModuleThatCannotBeReadIs214) {
    os9_session session{MODULES_DIR};
    mkdir(session.root.file("CMDS/folder").c_str(), 0755);
    os9_result result = session.run({"folder"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "ERROR #214 - No Permission\n"
                          "os9run: the module file " +
                              session.root.file("CMDS/folder") +
                              " cannot be read: Is a directory\n");
    if (geteuid() == 0) return; // root reads every file
    session.install("output_zero", "locked");
    chmod(session.root.file("CMDS/locked").c_str(), 0);
    result = session.run({"locked"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("ERROR #214"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("cannot be read: Permission denied"), std::string::npos);
}

// A standard stream closed when os9run starts stays closed: writes to it
// fail with 245, no file the program (or the trace) opens takes its
// number, and the run ends with status 1 and one message.
TEST(OutputClosedStreams, StayClosedAndCaptureNoFile) {
    struct stream_case {
        const char* name;
        std::function<void()> in_child;
        std::vector<std::string> environment;
        std::string made;
        std::string out;
        std::string err;
    };
    const std::string perr = "ERROR #216 - Path Name Not Found\n";
    const std::vector<stream_case> cases = {
        {"stdout closed",
         [] { close(1); },
         {},
         "stdout ef5\rstderr ok\r",
         "",
         "to stderr\n" + perr + "os9run: cannot write to standard output: Bad file descriptor\n"},
        {"stderr closed", [] { close(2); }, {}, "stdout ok\rstderr ef5\r", "to stdout\n", ""},
        {"stdout full",
         [] {
             int full = open("/dev/full", O_WRONLY);
             if (full >= 0) dup2(full, 1);
         },
         {},
         "stdout ok\rstderr ok\r",
         "",
         "to stderr\n" + perr +
             "os9run: cannot write to standard output: No space left on device\n"},
        {"both closed, traced",
         [] {
             close(1);
             close(2);
         },
         {"OS9RUN_TRACE=1", "OS9RUN_TRACE_FILE=trace"},
         "stdout ef5\rstderr ef5\r",
         "",
         ""},
    };
    for (const stream_case& c : cases) {
        os9_session session{MODULES_DIR};
        session.install("output_closed");
        for (const std::string& variable : c.environment)
            session.environment.push_back(variable);
        running_process run(background(session, {"output_closed"}, c.in_child));
        os9_result result = run.finish();
        EXPECT_EQ(session.work.read("made"), c.made) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.exit_status, 1) << c.name;
        if (c.environment.empty()) continue;
        std::string trace = session.work.read("trace");
        EXPECT_NE(trace.find("I$Create"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("to std"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("ERROR #216"), std::string::npos) << trace;
    }
}

// Closing paths 0-2 releases what they held; the program's status stands
// (the sanitizer build once called that a leak).
TEST(OutputClosedStreams, ClosingTheStandardPathsKeepsTheStatus) {
    os9_session session{MODULES_DIR};
    session.install("output_closeall");
    os9_result result = session.run({"output_closeall"});
    EXPECT_EQ(result.exit_status, 5);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

// A write to a pipe that no process can read any more, or that is full
// while the writer alone holds it, fails with E$Write instead of waiting
// for ever.
TEST(OutputPipes, AWriteNoProcessCanReadFailsWith245) {
    os9_session session{MODULES_DIR};
    session.install("output_pipe");
    session.install("output_reader");
    running_process alone(background(session, {"output_pipe", "a"}));
    os9_result result = alone.finish(20000);
    EXPECT_EQ(result.out, "read back ok\nfull ef5\n");
    EXPECT_EQ(result.exit_status, 0);

    running_process forked(background(session, {"output_pipe", "f"}));
    result = forked.finish(20000);
    EXPECT_NE(result.out.find("line\n"), std::string::npos) << "the reader got its line";
    EXPECT_NE(result.out.find("full ef5\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.exit_status, 0);
}

// Asked for no bytes, every kind of path gives Y = 0 and no error, a file
// at its end and an empty pipe included.
TEST(OutputReads, OfNoBytesGiveNoneOnEveryKindOfPath) {
    os9_session session{MODULES_DIR};
    session.install("output_zero");
    session.work.write("data", "abc\r");
    os9_result result = session.run({"output_zero"}, "typed\n");
    EXPECT_EQ(result.out, "file read ok\nfile readln ok\n"
                          "end read ok\nend readln ok\n"
                          "stdin read ok\nstdin readln ok\n"
                          "pipe read ok\npipe readln ok\n"
                          "dir read ok\ndir readln ok\n");
    EXPECT_EQ(result.exit_status, 0);
}

} // namespace
