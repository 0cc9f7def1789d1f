// Pipe paths within one process and between forked processes.
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/os9/io/io_fixture.h"

namespace {

using IoPipe = io_test;

TEST_F(IoPipe, GivesBackWhatOneProcessWrote) {
    int path = open_ok("/pipe", 3);
    EXPECT_EQ(writln(path, "ab\rcdefghi"), 0);
    EXPECT_EQ(m->y, 3);
    EXPECT_EQ(readln(path, 10), 0);
    EXPECT_EQ(got(), "ab\r");
    EXPECT_EQ(writln(path, "\n\n\r"), 0) << "LF is not translated";
    EXPECT_EQ(readln(path, 10), 0);
    EXPECT_EQ(got(), "\n\n\r");
}

// Reads that must not wait run in a child, so that a hang ends in its alarm.
TEST_F(IoPipe, ABlockReadTakesWhatHasArrived) {
    EXPECT_TRUE(in_child([&] {
        int path = open_ok("/pipe", 3);
        bool ok = write(path, "12345") == 0 && m->y == 5;
        ok = ok && read(path, 3) == 0 && got() == "123";
        return ok && read(path, 3) == 0 && got() == "45";
    }));
}

TEST_F(IoPipe, EveryOpenMakesItsOwnPipe) {
    EXPECT_TRUE(in_child([&] {
        int first = open_ok("/pipe", 3);
        int second = open_ok("/PIPE", 3);
        bool ok = write(first, "data") == 0;
        ok = ok && read(second, 10) == 211; // nothing arrives in the other pipe
        return ok && read(first, 10) == 0 && got() == "data";
    }));
}

TEST_F(IoPipe, SharesOnePipeBetweenDuplicatedPaths) {
    int path = open_ok("/pipe", 3);
    EXPECT_EQ(dup(path), 0);
    int copy = m->a;
    EXPECT_EQ(write(path, "shared"), 0);
    EXPECT_EQ(close(path), 0);
    EXPECT_EQ(read(copy, 10), 0);
    EXPECT_EQ(got(), "shared");
}

TEST_F(IoPipe, StatusCodesAndSeek) {
    int path = open_ok("/pipe", 3);
    put_bytes(buffer_area, std::string(32, '\xff'));
    m->x = buffer_area;
    EXPECT_EQ(getstt(path, 0), 0);
    EXPECT_EQ(bytes_at(buffer_area, 32), std::string(1, '\2') + std::string(31, '\0'));
    for (int code : {2, 5, 6, 14, 0x26})
        EXPECT_EQ(getstt(path, code), 208) << code;
    EXPECT_EQ(setstt(path, 2), 0);
    for (int code : {0, 15, 28})
        EXPECT_EQ(setstt(path, code), 208) << code;
    EXPECT_EQ(seek(path, 100), 0);
}

TEST_F(IoPipe, AReaderThatGaveUpTheWriteEndReportsARefusedWrite) {
    EXPECT_TRUE(in_child([&] {
        int path = open_ok("/pipe", 3);
        bool ok = read(path, 1) == 211;
        return ok && write(path, "late") == 245 && m->y == 0;
    }));
}

// The child writes the lines to the path and ends.
pid_t fork_writer(const std::function<void()>& write_lines) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(20);
        write_lines();
        _exit(0);
    }
    return child;
}

bool ended_well(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IoPipe, AReaderProcessGetsTheDataThenEndOfFile) {
    int path = open_ok("/pipe", 3);
    pid_t writer = fork_writer([&] {
        writln(path, "one\r");
        writln(path, "two\r");
        close(path);
    });
    fflush(nullptr);
    pid_t reader = fork();
    if (reader == 0) {
        alarm(20);
        bool ok = readln(path, 80) == 0 && got() == "one\r";
        ok = ok && readln(path, 80) == 0 && got() == "two\r";
        ok = ok && readln(path, 80) == 211;
        _exit(ok ? 0 : 1);
    }
    EXPECT_EQ(close(path), 0);
    EXPECT_TRUE(ended_well(writer));
    EXPECT_TRUE(ended_well(reader));
}

TEST_F(IoPipe, TheOpeningProcessCanReadWhatItsChildWrote) {
    // The opening process runs as a child too, so that a hang ends in its alarm.
    EXPECT_TRUE(in_child([&] {
        int path = open_ok("/pipe", 3);
        pid_t writer = fork_writer([&] { write(path, "from the child"); });
        bool ok = read(path, 80) == 0 && got() == "from the child";
        ok = ok && read(path, 80) == 211; // end of file once the writer is done
        return ended_well(writer) && ok;
    }));
}

// The reader's prompt waits in its standard output buffer, on a host pipe;
// the writer answers only once it has seen the prompt.
TEST_F(IoPipe, OutputWaitingGoesOutBeforeAReadWaits) {
    EXPECT_TRUE(in_child([&] {
        int screen[2];
        if (::pipe(screen) != 0 || dup2(screen[1], 1) != 1) return false;
        int path = open_ok("/pipe", 3);
        pid_t writer = fork_writer([&] {
            char seen[6];
            if (::read(screen[0], seen, sizeof seen) == 6) write(path, "go");
        });
        fputs("prompt", stdout);
        bool ok = read(path, 2) == 0 && got() == "go";
        return ended_well(writer) && ok;
    }));
}

} // namespace
