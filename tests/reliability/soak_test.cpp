// os9run under a long run of process and pipe traffic: a program that, 500
// times, opens a pipe, forks a writer and a reader child on it, closes it
// and waits for both. Afterwards the runner holds no more host descriptors
// than at the start, and none of its children is left a zombie.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/os9/kernel/module_builder.h"
#include "tests/support/process.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace sc = service_code;

constexpr uint16_t rounds = 500;
constexpr int deadline_ms = 240000; // the whole run, sanitizer builds included
constexpr uint8_t pipe_path = 3;    // the first path after 0-2

// Writes "ready" on path 2 (unbuffered on the host, unlike path 1 on a
// pipe) and reads one line of path 0: the test looks at the runner while
// the program waits there.
code_writer& pause_for_the_test(code_writer& c) {
    return c.lea_pcr(0x30, "ready")
        .distance({0x10, 0x8E}, "ready", "ready_end")
        .bytes({0x86, 0x02})
        .os9(sc::writln)
        .bytes({0x30, 0x43, 0x10, 0x8E, 0x00, 0x50, 0x4F}) // LEAX 3,U; LDY #80; CLRA
        .os9(sc::readln);
}

// Forks the named child with an empty parameter string; U is kept.
code_writer& fork_child(code_writer& c, const std::string& name) {
    return c
        .bytes({0x34, 0x40}) // PSHS U
        .lea_pcr(0x30, name)
        .lea_pcr(0x33, "no_parameters")
        .bytes({0x10, 0x8E, 0x00, 0x01, 0x86, 0x11, 0x5F}) // LDY #1; LDA #$11; CLRB
        .os9(sc::fork)
        .bytes({0x35, 0x40}) // PULS U
        .branch(0x25, "fail");
}

// Waits for a child; a child that did not exit with 0 ends the program with its status.
code_writer& wait_child(code_writer& c) {
    return c.os9(sc::wait).branch(0x25, "fail").bytes({0x5D}).branch(0x26, "fail"); // TSTB
}

module_fields soak_program() {
    code_writer c;
    c.bytes({0xCC, static_cast<uint8_t>(rounds >> 8), static_cast<uint8_t>(rounds)}) // LDD #rounds
        .bytes({0xED, 0x41}); // STD 1,U: the rounds left
    pause_for_the_test(c).label("loop");
    c.lea_pcr(0x30, "pipe")
        .bytes({0x86, 0x03}) // LDA #UPDAT.
        .os9(sc::open)
        .branch(0x25, "fail")
        .bytes({0xA7, 0xC4}); // STA ,U
    fork_child(c, "writer");
    fork_child(c, "reader");
    c.bytes({0xA6, 0xC4}).os9(sc::close).branch(0x25, "fail"); // LDA ,U
    wait_child(c);
    wait_child(c);
    c.bytes({0xEC, 0x41, 0x83, 0x00, 0x01, 0xED, 0x41}) // LDD 1,U; SUBD #1; STD 1,U
        .branch(0x26, "loop");
    pause_for_the_test(c)
        .bytes({0x5F}) // CLRB
        .label("fail")
        .os9(sc::exit)
        .label("pipe")
        .text("/pipe\r")
        .label("writer")
        .text("writer\r")
        .label("reader")
        .text("reader\r")
        .label("no_parameters")
        .text("\r")
        .label("ready")
        .text("ready\r")
        .label("ready_end");
    return {.name = "soak", .body = c.finish()};
}

// Writes one line into the inherited pipe path and exits.
module_fields writer_program() {
    code_writer c;
    c.bytes({0x86, pipe_path})
        .lea_pcr(0x30, "line")
        .distance({0x10, 0x8E}, "line", "end")
        .os9(sc::writln)
        .branch(0x25, "fail")
        .bytes({0x5F})
        .label("fail")
        .os9(sc::exit)
        .label("line")
        .text("one line through the pipe\r")
        .label("end");
    return {.name = "writer", .body = c.finish()};
}

// Reads one line from the inherited pipe path; exits with 0 when it is the
// writer's whole line, else with 99 (or the error code).
module_fields reader_program() {
    const std::string line = "one line through the pipe\r";
    code_writer c;
    c.bytes({0x86, pipe_path, 0x30, 0xC4, 0x10, 0x8E, 0x00, 0x50}) // LDA; LEAX ,U; LDY #80
        .os9(sc::readln)
        .branch(0x25, "fail")
        .bytes({0x10, 0x8C, 0x00, static_cast<uint8_t>(line.size())}) // CMPY #length
        .branch(0x27, "good")
        .bytes({0xC6, 99})
        .branch(0x20, "fail")
        .label("good")
        .bytes({0x5F})
        .label("fail")
        .os9(sc::exit);
    return {.name = "reader", .body = c.finish()};
}

int open_descriptors(pid_t pid) {
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') count++;
    closedir(dir);
    return count;
}

// The process's parent and state from /proc/<pid>/stat.
bool parent_and_state(const std::string& pid, pid_t& parent, char& state) {
    // Read by hand: the read fails (ESRCH) for a process that ends
    // meanwhile, which a stream iterator would throw for.
    std::string text;
    int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY);
    if (fd < 0) return false;
    char buffer[1024];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    size_t name_end = text.rfind(')'); // the name may hold spaces and parentheses
    if (name_end == std::string::npos) return false;
    std::istringstream rest(text.substr(name_end + 1));
    return static_cast<bool>(rest >> state >> parent);
}

int zombie_children(pid_t pid) {
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    int zombies = 0;
    while (dirent* entry = readdir(proc)) {
        pid_t parent = 0;
        char state = 0;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        if (parent_and_state(entry->d_name, parent, state) && parent == pid && state == 'Z')
            zombies++;
    }
    closedir(proc);
    return zombies;
}

class soak : public testing::Test {
protected:
    scratch_directory root;
    long deadline_at = monotonic_ms() + deadline_ms;

    // os9run soak from the root, its standard input open for the answers.
    process_spec runner() const {
        process_spec spec;
        spec.path = OS9RUN_BIN;
        spec.argv = {OS9RUN_BIN, "soak"};
        spec.environment = std::vector<std::string>{"OSNINEDIR=" + root.path()};
        spec.directory = root.path();
        spec.end = input_end::at_finish;
        spec.deadline_ms = deadline_ms;
        return spec;
    }

    // Reads the runner's standard error until it has said "ready" count times.
    bool wait_until_ready(running_process& run, int count) const {
        std::string readies;
        for (int i = 0; i < count; i++)
            readies += "ready\n";
        return run.expect_error(readies, static_cast<int>(deadline_at - monotonic_ms()));
    }
};

TEST_F(soak, ForkedPipelinesLeaveNoDescriptorsAndNoZombies) {
    root.write_bytes("CMDS/soak", build_module(soak_program()));
    root.write_bytes("CMDS/writer", build_module(writer_program()));
    root.write_bytes("CMDS/reader", build_module(reader_program()));
    running_process run(runner());

    ASSERT_TRUE(wait_until_ready(run, 1)) << run.so_far().err;
    int descriptors_before = open_descriptors(run.pid());
    ASSERT_GT(descriptors_before, 0);
    run.type("go\n");

    ASSERT_TRUE(wait_until_ready(run, 2)) << "the rounds did not finish: " << run.so_far().err;
    EXPECT_EQ(open_descriptors(run.pid()), descriptors_before);
    EXPECT_EQ(zombie_children(run.pid()), 0);
    run.type("go\n");

    process_result result = run.finish(static_cast<int>(deadline_at - monotonic_ms()));
    EXPECT_EQ(result.exit_status, 0) << "a child failed or a service did: " << result.err;
    EXPECT_EQ(result.err, "ready\nready\n");
}

} // namespace
