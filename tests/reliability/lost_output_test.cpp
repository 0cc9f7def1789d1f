// The commands that come with os9run where output gets lost: a full disk,
// standard output that cannot be written, and pipelines whose reader ends
// first. Each run is bounded by a deadline; a run still going then has hung.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/process.h"

namespace {

constexpr int deadline_ms = 20000;

class lost_output : public ::testing::Test {
protected:
    scratch_directory work;

    // No OSNINEDIR and a HOME without OS9: the root that comes with os9run.
    std::vector<std::string> environment() const {
        const char* path = getenv("PATH");
        return {"HOME=" + work.path(), std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    }
    void write(const std::string& name, const std::string& bytes) const {
        work.write_bytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    std::string read(const std::string& name) const {
        std::vector<uint8_t> bytes = work.read_bytes(name);
        return {bytes.begin(), bytes.end()};
    }
    process_result os9run(const std::vector<std::string>& arguments, const std::string& input = "",
                       const std::function<void()>& in_child = {}) const {
        write("stdin", input);
        return run_program(OS9RUN_BIN, arguments, environment(), work.path(),
                           work.path() + "/stdin", deadline_ms, in_child);
    }
    // A file of OS-9 text lines, larger than a host pipe holds.
    void write_big(const std::string& name) const {
        std::string lines;
        for (int i = 1; i <= 20000; i++)
            lines += "line " + std::to_string(i) + "\r";
        write(name, lines);
    }
};

void limit_file_size(rlim_t bytes) {
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

void stdout_to(const char* device) {
    int fd = open(device, O_WRONLY);
    if (fd >= 0) dup2(fd, 1);
}

TEST_F(lost_output, ACopyToAFullDiskIsMediaFull) {
    write("source", std::string(10000, 'c'));
    process_result copy = os9run({"copy", "source", "copied"}, "", [] { limit_file_size(1000); });
    EXPECT_EQ(copy.exit_status, 248);
    EXPECT_EQ(copy.err, "copy: copied: ERROR #248 - Media Full\n");
    EXPECT_EQ(read("copied"), std::string(1000, 'c'));

    process_result list = os9run({"shell", "list source >listed"}, "", [] { limit_file_size(1000); });
    EXPECT_NE(list.err.find("ERROR #248 - Media Full"), std::string::npos) << list.err;
    EXPECT_FALSE(list.stopped);
}

// A failed write of standard output ends the run with status 1 and one
// message, wherever in the run it failed; a closed standard output takes
// no file's place.
TEST_F(lost_output, StandardOutputThatCannotBeWrittenEndsTheRunWithStatus1) {
    process_result full = os9run({"echo", "hi"}, "", [] { stdout_to("/dev/full"); });
    EXPECT_EQ(full.exit_status, 1);
    EXPECT_EQ(full.err, "os9run: cannot write to standard output: No space left on device\n");

    process_result closed = os9run({"echo", "hi"}, "", [] { close(1); });
    EXPECT_EQ(closed.exit_status, 1);
    EXPECT_EQ(closed.err,
              "ERROR #245 - Write Error\nos9run: cannot write to standard output: Bad file descriptor\n");

    process_result child = os9run({"shell", "echo hi"}, "", [] { stdout_to("/dev/full"); });
    EXPECT_EQ(child.exit_status, 1) << "the command was a child of the shell";

    process_result tee = os9run({"tee", "t.txt"}, "abc\n", [] { close(1); });
    EXPECT_EQ(tee.exit_status, 1);
    EXPECT_EQ(std::string("abc\r").find(read("t.txt")), 0u)
        << "only the file's own copy: " << read("t.txt");

    process_result help = os9run({"--help"}, "", [] { stdout_to("/dev/full"); });
    EXPECT_EQ(help.exit_status, 1);
}

// A reader that left is no failure of the run: the broken pipe ends it as
// it always did, or, with SIGPIPE ignored, leaves its status alone.
TEST_F(lost_output, AStandardOutputReaderThatLeftIsNoFailure) {
    auto reader_gone = [](void (*disposition)(int)) {
        return [disposition] {
            int ends[2];
            if (pipe(ends) != 0) return;
            close(ends[0]);
            dup2(ends[1], 1);
            signal(SIGPIPE, disposition);
        };
    };
    process_result killed = os9run({"echo", "hi"}, "", reader_gone(SIG_DFL));
    EXPECT_EQ(killed.signal, SIGPIPE);
    process_result ignored = os9run({"echo", "hi"}, "", reader_gone(SIG_IGN));
    EXPECT_EQ(ignored.exit_status, 0);
    EXPECT_EQ(ignored.err, "");
}

TEST_F(lost_output, APipelineWhoseReaderEndsFirstEnds) {
    write_big("big");
    process_result echo = os9run({"shell", "list big ! echo x"});
    EXPECT_FALSE(echo.stopped) << "the writer waited for ever";
    EXPECT_EQ(echo.out, "x\n");
    EXPECT_NE(echo.err.find("ERROR #245 - Write Error"), std::string::npos) << echo.err;

    // The host pipe's reader ends after a line: the last command dies of the
    // broken pipe, and the first must not wait for it.
    write("stdin", "");
    std::string command = std::string("'") + OS9RUN_BIN + "' shell 'list big ! tee' | head -1";
    process_result head = run_program("/bin/sh", {"-c", command}, environment(), work.path(),
                                   work.path() + "/stdin", deadline_ms);
    EXPECT_FALSE(head.stopped) << "the pipeline waited for ever";
    EXPECT_EQ(head.out, "line 1\n");

    // A reader that reads nothing (list without a name only says how it is used).
    command = std::string("'") + OS9RUN_BIN + "' shell 'list big ! list' | head -1";
    process_result usage = run_program("/bin/sh", {"-c", command}, environment(), work.path(),
                                    work.path() + "/stdin", deadline_ms);
    EXPECT_FALSE(usage.stopped) << "the pipeline waited for ever";
}

} // namespace
