// Terminal paths: line ends converted between the host and OS-9, the option
// area, and the host's standard input shared safely with forked processes.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os9/io/devterm.h"
#include "tests/os9/io/io_fixture.h"
#include "tests/support/pty_session.h"

namespace {

class IoTerminal : public io_test {
protected:
    // A terminal path on a stream, entered in the first free slot.
    int wrap(FILE* stream) {
        // Path 0 is a terminal path in a new machine, which is what makes this cast valid and
        // gives access to the device without opening /term.
        auto* terminal = static_cast<devterm*>(m->paths[0]->device);
        int slot = 3;
        // Counting starts above the three standard paths. The search has no upper limit, so the
        // caller must leave a slot free.
        while (m->paths[slot])
            slot++;
        m->paths[slot] = terminal->wrap_stream(stream);
        return slot;
    }

    // A terminal path reading from a host pipe that holds input and is closed.
    int input(std::string_view text) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        // All the text is written before anything reads, so it has to fit in the pipe's buffer.
        // The writing end is then closed so that a reader meets the end of file instead of waiting
        // for more.
        EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(ends[1]);
        return wrap(fdopen(ends[0], "r"));
    }

    // The reading end of the latest output_path(). There is one field, so output() must collect
    // one path before the next is made, or the earlier end is lost.
    int output_end = -1;
    // A terminal path writing into a host pipe; output() collects what arrived.
    int output_path() {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        output_end = ends[0];
        return wrap(fdopen(ends[1], "w"));
    }
    std::string output(int path) {
        // The path is closed first: that sends what the stream still buffers and drops the writing
        // end. Without it the read loop below would never see the end of file.
        EXPECT_EQ(close(path), 0);
        std::string text;
        char chunk[256];
        ssize_t got;
        while ((got = ::read(output_end, chunk, sizeof chunk)) > 0)
            text.append(chunk, static_cast<size_t>(got));
        ::close(output_end);
        return text;
    }
};

TEST_F(IoTerminal, ReadsLinesWithTheirLfTurnedIntoCr) {
    int path = input("abc\nabc\n");
    EXPECT_EQ(readln(path, 80), 0);
    EXPECT_EQ(got(), "abc\r");
    // Only two characters are wanted, so the line comes in two pieces. The rest, with its CR,
    // waits for the next call.
    EXPECT_EQ(readln(path, 2), 0);
    EXPECT_EQ(got(), "ab");
    EXPECT_EQ(readln(path, 2), 0);
    EXPECT_EQ(got(), "c\r");
    EXPECT_EQ(readln(path, 80), 211);

    // A CR in the host's input ends a line just as an LF does.
    int crs = input("a\rb\n");
    EXPECT_EQ(readln(crs, 80), 0);
    EXPECT_EQ(got(), "a\r");
    EXPECT_EQ(readln(crs, 80), 0);
    EXPECT_EQ(got(), "b\r");
}

TEST_F(IoTerminal, AFinalLineWithoutLfComesWithoutCrAndTheEndStays) {
    write_host_file(work + "/typed", "line1\nlast");
    int path = wrap(fopen((work + "/typed").c_str(), "r"));
    EXPECT_EQ(readln(path, 80), 0);
    EXPECT_EQ(got(), "line1\r");
    // The end of file ends this line, and no CR is made up for it, so a caller cannot count on
    // finding one.
    EXPECT_EQ(readln(path, 80), 0);
    EXPECT_EQ(got(), "last");
    EXPECT_EQ(readln(path, 80), 211);
    // Asked again, the path still reports the end.
    EXPECT_EQ(readln(path, 80), 211);
}

TEST_F(IoTerminal, ReadsBlocksUnchanged) {
    int path = input("x\nyz");
    EXPECT_EQ(read(path, 2), 0);
    EXPECT_EQ(got(), "x\n");
    // Five bytes are asked for and two are left: a short read succeeds, and 211 comes only when
    // there is nothing at all.
    EXPECT_EQ(read(path, 5), 0);
    EXPECT_EQ(got(), "yz");
    EXPECT_EQ(read(path, 5), 211);
}

// writln stops after the first CR and Y counts up to and including it, so "MORE...." is not sent.
// In the host's output that CR appears as an LF. write converts nothing and passes all 11 bytes.
TEST_F(IoTerminal, WritesLinesWithAnLfAfterTheirCr) {
    int path = output_path();
    EXPECT_EQ(writln(path, "OK\rMORE...."), 0);
    EXPECT_EQ(m->y, 3);
    EXPECT_EQ(writln(path, "open"), 0);
    EXPECT_EQ(m->y, 4);
    EXPECT_EQ(write(path, "OK\rMORE...."), 0);
    EXPECT_EQ(m->y, 11);
    EXPECT_EQ(output(path), "OK\nopenOK\rMORE....");
}

TEST_F(IoTerminal, ReportsRefusedOutput) {
    // The stream is open for reading only, so the host refuses each write. Y must be 0 to show
    // that nothing was taken.
    int path = wrap(fopen("/dev/null", "r"));
    EXPECT_EQ(write(path, "abc"), 245);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(writln(path, "abc\r"), 245);
    EXPECT_EQ(m->y, 0);
}

TEST_F(IoTerminal, AHostLineEndingInCrLfIsOneLineInPiecesToo) {
    // With room for two characters, the CR of "ab" comes in a call of its own, and the LF behind
    // it must be dropped by the next call, not returned as an empty line. The last "\r" is a real
    // empty line.
    int path = input("ab\r\ncd\r\n\r\n");
    for (const char* piece : {"ab", "\r", "cd", "\r", "\r"}) {
        EXPECT_EQ(readln(path, 2), 0) << piece;
        EXPECT_EQ(got(), piece);
    }
    EXPECT_EQ(readln(path, 2), 211);
}

// SCF's option section as a character device that is not a terminal has it.
std::string usual_character_options() {
    // The list gives 26 values; the other six of the 32 are zero.
    const uint8_t bytes[32] = {0,    0,    1,    0,    1,    1,    0,    0,    24,
                               0x08, 0x18, 0x0D, 0x1B, 0x04, 0x01, 0x17, 0x03, 0x05,
                               0x08, 0x07, 0,    0,    0,    0,    0x11, 0x13};
    // The length is passed because the first byte is zero, where a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), 32);
}

TEST_F(IoTerminal, OptionSectionOfWhatTheStreamReallyIs) {
    write_host_file(work + "/data", "x");
    // The first option byte tells the kinds apart: 2 for a pipe, 1 for a file and 0 for a
    // character device. The expected SS.Ready result is chosen from it below.
    struct {
        const char* what;
        int path;
        std::string options;
    } streams[] = {
        {"pipe", input("x"), std::string(1, '\2') + std::string(31, '\0')},
        {"file", wrap(fopen((work + "/data").c_str(), "r")),
         std::string(1, '\1') + std::string(31, '\0')},
        {"character device", wrap(fopen("/dev/null", "r")), usual_character_options()},
    };
    for (const auto& stream : streams) {
        // Filled with 0xff first, so that a byte the call failed to write would show.
        put_bytes(buffer_area, std::string(32, '\xff'));
        m->x = buffer_area;
        EXPECT_EQ(getstt(stream.path, 0), 0) << stream.what;
        EXPECT_EQ(bytes_at(buffer_area, 32), stream.options) << stream.what;

        // Kept and reported back; the device type stays what the stream is.
        put_bytes(buffer_area, std::string(32, 'z'));
        EXPECT_EQ(setstt(stream.path, 0), 0) << stream.what;
        // Cleared, so the z bytes compared below can only come from the path's own copy of the
        // options.
        put_bytes(buffer_area, std::string(32, '\0'));
        EXPECT_EQ(getstt(stream.path, 0), 0) << stream.what;
        EXPECT_EQ(bytes_at(buffer_area, 32), stream.options.substr(0, 1) + std::string(31, 'z'))
            << stream.what;
        EXPECT_EQ(setstt(stream.path, 2), 0) << stream.what;
        for (int code : {2, 5, 6})
            EXPECT_EQ(getstt(stream.path, code), 208) << stream.what << " " << code;
        // SS.Ready: the pipe's one byte waits, nothing on the device; a file
        // has no such state.
        int ready = stream.options[0] == 1 ? 208 : stream.options[0] == 2 ? 0 : 246;
        // getstt puts the number of waiting bytes in B on success: 1 for the "x" in the pipe.
        EXPECT_EQ(getstt(stream.path, 1), ready) << stream.what;
        if (ready == 0) {
            EXPECT_EQ(m->b, 1) << stream.what;
        }
        for (int code : {5, 15, 28})
            EXPECT_EQ(setstt(stream.path, code), 208) << stream.what << " " << code;
    }
}

TEST_F(IoTerminal, DeviceNameAndWindowSizeOnlyOnCharacterDevices) {
    int device = wrap(fopen("/dev/null", "r"));
    put_bytes(buffer_area, std::string(8, '\xff'));
    m->x = buffer_area;
    EXPECT_EQ(getstt(device, 14), 0);
    // The name is "term" with bit 7 set on its last letter, 0x6D + 0x80 = 0xED. The 0xff after it
    // is the fill, so nothing is written past the name.
    EXPECT_EQ(bytes_at(buffer_area, 5), "ter\xed\xff") << "bit 7 ends the name";
    // A value the call must replace, so the 24 below cannot be left over.
    m->y = 1234;
    EXPECT_EQ(getstt(device, 0x26), 0);
    EXPECT_EQ(m->x, 80) << "the host window is unknown";
    EXPECT_EQ(m->y, 24);
    for (int path : {input("x"), output_path()}) {
        EXPECT_EQ(getstt(path, 14), 208);
        EXPECT_EQ(getstt(path, 0x26), 208);
    }
    EXPECT_EQ(seek(device, 0), 0);
}

// The child's standard input is a host pipe or file holding two lines.
bool with_standard_input(bool regular_file, const std::string& file,
                         const std::function<bool(os9*)>& check) {
    // Descriptor 0 is replaced here, which must not happen to the test program itself.
    return in_child([&] {
        int fd;
        if (regular_file) {
            write_host_file(file, "ab\ncd\n");
            fd = ::open(file.c_str(), O_RDONLY);
        } else {
            int ends[2];
            if (pipe(ends) != 0 || ::write(ends[1], "ab\ncd\n", 6) != 6) return false;
            ::close(ends[1]);
            fd = ends[0];
        }
        // The input has to be at descriptor 0 before the machine is made, since path 0 is to be
        // set up on it.
        if (fd < 0 || dup2(fd, 0) != 0) return false;
        os9* machine = new os9();
        return check(machine);
    });
}

bool first_line_read(os9* machine) {
    uint8_t line[80];
    // The path object is called directly, without the registers. Three bytes are returned: "ab"
    // and the CR that stands for the LF.
    return machine->paths[0]->readln(line, 80) == 3 && memcmp(line, "ab\r", 3) == 0;
}

TEST_F(IoTerminal, StandardInputFromAPipeIsNotReadAhead) {
    EXPECT_TRUE(with_standard_input(false, "", [](os9* machine) {
        char rest[16] = {};
        // The second line must still be in the host pipe. Bytes read ahead could not be put back,
        // and another process sharing the descriptor would miss them.
        return first_line_read(machine) && ::read(0, rest, sizeof rest) == 3 &&
               memcmp(rest, "cd\n", 3) == 0;
    }));
}

TEST_F(IoTerminal, StandardInputFromAFileIsRealignedBySync) {
    EXPECT_TRUE(with_standard_input(true, work + "/input", [](os9* machine) {
        if (!first_line_read(machine)) return false;
        // A file may be read ahead, because its position can be moved back. After sync the host
        // position is 3, just behind "ab\n".
        machine->paths[0]->sync();
        return lseek(0, 0, SEEK_CUR) == 3;
    }));
}

TEST_F(IoTerminal, TermReadsAndWritesTheHostTerminal) {
    terminal_run terminal;
    bool started = terminal.start([&] {
        // The checks run on the new terminal, in a process of their own that reports through its
        // exit status.
        alarm(20);
        bool ok = open("/term", 3) == 0;
        int path = m->a;
        ok = ok && writln(path, "hello\r") == 0 && m->y == 6;
        ok = ok && readln(path, 80) == 0 && got() == "typed\r";
        ok = ok && close(path) == 0;
        _exit(ok ? 0 : 1);
    });
    if (!started) GTEST_SKIP() << "no pseudo-terminal";
    terminal.type("typed\n", 0);
    ASSERT_TRUE(terminal.finish(30000));
    EXPECT_EQ(terminal.exit_status, 0);
    // Searched for, not compared, since the screen may show more than this line.
    EXPECT_NE(terminal.screen.find("hello\r"), std::string::npos) << terminal.screen;
}

} // namespace
