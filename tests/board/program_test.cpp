// The board programs run as a user runs them: image files, piped standard
// input, captured standard output and error, exit statuses. The 6809
// fixtures are assembled from programs/*.asm for both boards.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string tavo = TAVO_BIN;
const std::string tavo_srec = TAVO_SREC_BIN;
const std::string programs = BOARD_PROGRAMS_DIR; // name.hex for tavo, name.s19 for tavo-srec
const std::string examples = EXAMPLES_DIR;
const std::string example_sources = EXAMPLES_SOURCE_DIR;

const std::string halt_report = "\r\ninvalid transfer register : pc = [0202], ir = [001f]\r\n";

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int hex_value(const std::string& text, size_t at) {
    return static_cast<int>(std::stoul(text.substr(at, 2), nullptr, 16));
}

// What tavo-srec prints for the file's S0 header, read from the file
// itself: "Loading: ", the header's data bytes, CR LF.
std::string loading_line(const std::string& srec_path) {
    std::string image = read_file(srec_path);
    if (image.rfind("S0", 0) != 0) return "";
    std::string line = "Loading: ";
    int data_bytes = hex_value(image, 2) - 3;
    for (int i = 0; i < data_bytes; i++)
        line += static_cast<char>(hex_value(image, 8 + 2 * static_cast<size_t>(i)));
    return line + "\r\n";
}

struct Board {
    const char* name;
    const std::string* binary;
    const char* extension;
    friend void PrintTo(const Board& b, std::ostream* os) { *os << b.name; }

    std::string image(const std::string& program) const {
        return programs + "/" + program + extension;
    }
    // The output of a run that loaded the image: tavo-srec shows the header first.
    std::string output(const std::string& program, const std::string& printed) const {
        return (std::string(extension) == ".s19" ? loading_line(image(program)) : "") + printed;
    }
    // The usage line names the program, whatever path started it.
    std::string usage() const {
        return std::string(extension) == ".hex" ? "usage: tavo [options] <hex file>\n"
                                                : "usage: tavo-srec [options] <s-record file>\n";
    }
    std::string program_name() const {
        return std::string(extension) == ".hex" ? "tavo" : "tavo-srec";
    }
    process_result run(const std::string& program, const std::string& input = "") const {
        return run_process(*binary, {*binary, image(program)}, input);
    }
};

const Board boards[] = {{"Tavo", &tavo, ".hex"}, {"TavoSrec", &tavo_srec, ".s19"}};

class BoardProgram : public testing::TestWithParam<Board> {};

// Starts at the end record's address ($0100), not at the loaded reset
// vector (a decoy that prints "wrong start"); ends on TFR A,X at $0200.
TEST_P(BoardProgram, PrintsThenHaltsOnInvalidInstruction) {
    const Board& board = GetParam();
    process_result run = board.run("hello");
    EXPECT_EQ(run.out, board.output("hello", "Hello, board!\r\n"));
    EXPECT_EQ(run.err, halt_report);
    EXPECT_EQ(run.exit_status, 0);
}

// Every input byte comes back, then the end of input reads as $FF four
// times in a row (the program echoes the first $FF and three more reads).
TEST_P(BoardProgram, EchoesInputThenReadsEndlessFF) {
    const Board& board = GetParam();
    std::string input;
    for (int i = 0; i < 3000; i++)
        input += static_cast<char>(i % 255); // every byte but $FF
    process_result run = board.run("echo", input);
    EXPECT_EQ(run.out, board.output("echo", input + std::string(4, '\xff')));
    EXPECT_EQ(run.err, halt_report);
    EXPECT_EQ(run.exit_status, 0);
}

TEST_P(BoardProgram, EmptyInputReadsFF) {
    const Board& board = GetParam();
    process_result run = board.run("echo");
    EXPECT_EQ(run.out, board.output("echo", std::string(4, '\xff')));
    EXPECT_EQ(run.exit_status, 0);
}

// The other build's window is RAM: bytes stored there read back unchanged
// (on a port, the data byte would go out and the control write reset it).
TEST_P(BoardProgram, OtherBuildsWindowIsRam) {
    const Board& board = GetParam();
    process_result run = board.run("window", "k");
    EXPECT_EQ(run.out, board.output("window", "RW"));
    EXPECT_EQ(run.err, halt_report);
    EXPECT_EQ(run.exit_status, 0);
}

TEST_P(BoardProgram, WrongArgumentCounts) {
    const Board& board = GetParam();
    std::string usage = board.usage();
    const std::vector<std::vector<std::string>> argument_lists = {
        {"my-board"}, {"my-board", board.image("hello"), board.image("hello")}};
    for (const auto& argv : argument_lists) {
        process_result run = run_process(*board.binary, argv, "");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, usage);
        EXPECT_EQ(run.exit_status, 1);
    }
    struct Case {
        std::vector<std::string> argv;
        std::string message;
    } wrong_options[] = {
        {{"my-board", "--fast", board.image("hello")}, "unknown option: --fast\n"},
        {{"my-board", "-x"}, "unknown option: -x\n"},
        {{"my-board", board.image("hello"), "--trace"}, "missing file after the option: --trace\n"},
        {{"my-board", "--trace=", board.image("hello")}, "unknown option: --trace=\n"},
        {{"my-board", "--backspace=tab", board.image("hello")},
         "unknown option: --backspace=tab\n"},
    };
    for (const Case& c : wrong_options) {
        process_result run = run_process(*board.binary, c.argv, "");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, board.program_name() + ": " + c.message + usage);
        EXPECT_EQ(run.exit_status, 1);
    }
}

// --help and --version answer on standard output with status 0, before
// and without loading anything; the help says how a program ends and how
// to stop the board.
TEST_P(BoardProgram, HelpAndVersion) {
    const Board& board = GetParam();
    for (const char* option : {"-h", "--help"}) {
        process_result run = run_process(*board.binary, {"my-board", option}, "");
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind(board.usage(), 0), 0u) << run.out;
        EXPECT_NE(run.out.find("invalid instruction"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Ctrl-]"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--line"), std::string::npos) << run.out;
        for (const char* documented :
             {"--trace FILE", "--raw-input", "--exit-at-eof", "--backspace=del"})
            EXPECT_NE(run.out.find(documented), std::string::npos) << documented << ": " << run.out;
    }
    process_result run = run_process(*board.binary, {"my-board", "--version", "no-such-file"}, "");
    EXPECT_EQ(run.exit_status, 0);
    std::string program = std::string(board.name) == "Tavo" ? "tavo " : "tavo-srec ";
    EXPECT_EQ(run.out.rfind(program, 0), 0u) << run.out;
    EXPECT_EQ(run.out.back(), '\n');
}

class BoardFiles : public testing::TestWithParam<Board> {
protected:
    scratch_directory scratch{"tavo-board-"};
    std::string dir = scratch.path();
};

TEST_P(BoardFiles, UnreadableFile) {
    const Board& board = GetParam();
    std::string missing = dir + "/missing" + board.extension;
    process_result run = run_process(*board.binary, {*board.binary, missing}, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, missing + ": No such file or directory\n");
    EXPECT_EQ(run.exit_status, 1);
}

// Without an end record the program starts where the reset at construction
// pointed in the still empty image, $0000, not at the file's reset vector:
// the zero bytes up to $0100 run as NEG <$00 into the greeting.
TEST_P(BoardFiles, WithoutEndRecordStartsAtZero) {
    const Board& board = GetParam();
    std::istringstream records(read_file(board.image("hello")));
    std::string record, without_end;
    bool found_end = false;
    while (std::getline(records, record)) {
        bool is_end =
            record.rfind("S9", 0) == 0 || (record[0] == ':' && record.substr(7, 2) == "01");
        found_end |= is_end;
        if (!is_end) without_end += record + "\n";
    }
    ASSERT_TRUE(found_end);
    std::string path = dir + "/no-end" + board.extension;
    std::ofstream(path, std::ios::binary) << without_end;
    process_result run = run_process(*board.binary, {*board.binary, path}, "");
    EXPECT_EQ(run.out, board.output("hello", "Hello, board!\r\n"));
    EXPECT_EQ(run.err.rfind(path + ": warning: no end record, the program starts at 0000\n", 0), 0u)
        << run.err;
    EXPECT_EQ(run.exit_status, 0);
}

// --trace FILE: one fixed-width line per executed instruction, the halting
// one included; the program's own output is unchanged, and two runs give
// the same file. hello runs LDS, LDX, BSR; nine instructions for each of
// its 15 characters; LDA, BEQ, RTS on the terminating zero; JMP and TFR.
TEST_P(BoardFiles, TraceWritesALinePerInstruction) {
    const Board& board = GetParam();
    std::string first = dir + "/first.trace", second = dir + "/second.trace";
    process_result run =
        run_process(*board.binary, {*board.binary, "--trace", first, board.image("hello")}, "");
    EXPECT_EQ(run.out, board.output("hello", "Hello, board!\r\n"));
    EXPECT_EQ(run.err, halt_report);
    EXPECT_EQ(run.exit_status, 0);
    run_process(*board.binary, {*board.binary, board.image("hello"), "--trace=" + second}, "");

    std::string trace = read_file(first);
    EXPECT_EQ(trace, read_file(second));
    std::vector<std::string> lines;
    std::istringstream stream(trace);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u + 9 * 15 + 3 + 2);
    EXPECT_EQ(lines[0], "0100| 10 ce 80 00    LDS #$8000              "
                        "cc=58 a=00 b=00 dp=00 x=0000 y=0000 u=0000 s=8000");
    EXPECT_EQ(lines.back().substr(0, 45), "0200| 1f 81          TFR A,X                 ");
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), lines[0].size()) << line;
}

TEST_P(BoardFiles, TraceFileThatCannotBeWritten) {
    const Board& board = GetParam();
    std::string trace = dir + "/no-such-folder/t.trace";
    process_result run =
        run_process(*board.binary, {*board.binary, "--trace", trace, board.image("hello")}, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, trace + ": No such file or directory\n");
    EXPECT_EQ(run.exit_status, 1);
}

// Output is buffered, yet on one terminal or pipe for both streams the
// program's output still comes before the halt report.
TEST_P(BoardProgram, OutputComesBeforeTheHaltReport) {
    const Board& board = GetParam();
    process_result run = run_process(
        "/bin/sh", {"sh", "-c", "exec \"$0\" \"$1\" 2>&1", *board.binary, board.image("hello")},
        "");
    EXPECT_EQ(run.out, board.output("hello", "Hello, board!\r\n") + halt_report);
    EXPECT_EQ(run.exit_status, 0);
}

// Output is buffered, but reaches standard output while the program runs
// on without touching the port again (the board's timer flushes it).
TEST_P(BoardProgram, OutputArrivesWhileTheProgramRuns) {
    const Board& board = GetParam();
    std::string image = board.image("spin");
    process_spec spec;
    spec.path = *board.binary;
    spec.argv = {*board.binary, image};
    running_process spin(spec);
    spin.expect("spinning\r\n", 20000);
    bool still_running = !spin.ends_unread_within(0);
    spin.send(SIGTERM);
    process_result run = spin.finish();
    EXPECT_EQ(run.out, board.output("spin", "spinning\r\n"));
    EXPECT_TRUE(still_running);
    EXPECT_EQ(run.signal, SIGTERM);
}

// CWAI and SYNC wait for an interrupt that nothing on the board raises:
// the board reports the wait as it reports an invalid instruction and
// ends; the bytes after them never run.
TEST_P(BoardProgram, WaitForInterruptEndsTheRun) {
    const Board& board = GetParam();
    for (auto [program, report] :
         {std::pair{"wait", "\r\ninvalid wait for interrupt : pc = [010b], ir = [003c]\r\n"},
          std::pair{"sync", "\r\ninvalid wait for interrupt : pc = [0106], ir = [0013]\r\n"}}) {
        process_result run = board.run(program);
        EXPECT_EQ(run.out, board.output(program, "A")) << program;
        EXPECT_EQ(run.err, report);
        EXPECT_EQ(run.exit_status, 0);
    }
}

// The loader reads a line at a time and refuses one longer than any
// record at once: a device with no line end at all is no program.
TEST_P(BoardProgram, EndlessLineIsRefusedAtOnce) {
    const Board& board = GetParam();
    process_result run = run_process(*board.binary, {*board.binary, "/dev/zero"}, "");
    std::string kind = std::string(board.extension) == ".hex" ? "Intel HEX record" : "S-record";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "/dev/zero:1: line longer than any " + kind + "\n");
    EXPECT_EQ(run.exit_status, 1);
}

// A BASIC-like session from a file: the check for a BREAK key between
// statements takes whatever byte waits, yet every line arrives whole, as
// it would typed one line at a time, because the byte after a line end
// waits until the program waits for input. --raw-input shows the race
// that pacing hides: the twenty checks of the first line swallow the next
// twenty bytes, "RUN", its line end and "PRINT PEEK(16384".
// --exit-at-eof ends the session once the program waits after the input.
TEST_P(BoardFiles, SessionFromAFileArrivesWhole) {
    const Board& board = GetParam();
    const std::string session = "10 FOR I=1 TO 5\nRUN\nPRINT PEEK(16384)\n";
    std::string path = dir + "/session.bas";
    std::ofstream(path, std::ios::binary) << session;
    auto from_file = [&path] {
        int fd = open(path.c_str(), O_RDONLY);
        dup2(fd, 0);
        close(fd);
    };
    auto run = [&](std::vector<std::string> options) {
        std::vector<std::string> argv{*board.binary};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(board.image("basic"));
        return run_process(*board.binary, argv, "", from_file);
    };
    const std::string transcript = ">10 FOR I=1 TO 5\r\n>RUN\r\n>PRINT PEEK(16384)\r\n>";

    process_result paced = run({});
    EXPECT_EQ(paced.out, board.output("basic", transcript));
    EXPECT_EQ(paced.err, halt_report);
    EXPECT_EQ(paced.exit_status, 0);
    EXPECT_EQ(board.run("basic", session).out, board.output("basic", transcript)) << "piped";

    process_result raw = run({"--raw-input"});
    EXPECT_EQ(raw.out, board.output("basic", ">10 FOR I=1 TO 5\r\n>)\r\n>"));

    process_result to_the_end = run({"--exit-at-eof"});
    EXPECT_EQ(to_the_end.out, board.output("basic", transcript));
    EXPECT_EQ(to_the_end.err, "");
    EXPECT_EQ(to_the_end.exit_status, 0);
}

// Output that could not be written is a failure: status 1 and one message
// (a full disk, a closed standard output). A standard output closed at
// start stays closed: the trace file opened later does not take its
// number, so the program's output does not land in the trace.
TEST_P(BoardFiles, FailedOutputIsStatusOne) {
    const Board& board = GetParam();
    std::string name = board.program_name();
    if (access("/dev/full", W_OK) == 0) {
        process_result full =
            run_process(*board.binary, {*board.binary, board.image("hello")}, "", [] {
                int fd = open("/dev/full", O_WRONLY);
                dup2(fd, 1);
                close(fd);
            });
        EXPECT_EQ(full.err, halt_report + name + ": standard output: No space left on device\n");
        EXPECT_EQ(full.exit_status, 1);
    }
    std::string limited = dir + "/limited.out";
    process_result too_large =
        run_process(*board.binary, {*board.binary, board.image("hello")}, "", [&limited] {
            int fd = open(limited.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            close(fd);
            rlimit four_bytes{4, 4};
            setrlimit(RLIMIT_FSIZE, &four_bytes);
        });
    EXPECT_EQ(too_large.err, halt_report + name + ": standard output: File too large\n");
    EXPECT_EQ(too_large.exit_status, 1) << "a file size limit is a failed write, not a death";
    std::string trace = dir + "/t.trace";
    process_result closed =
        run_process(*board.binary, {*board.binary, "--trace", trace, board.image("hello")}, "",
                    [] { close(1); });
    EXPECT_EQ(closed.err, halt_report + name + ": standard output: Bad file descriptor\n");
    EXPECT_EQ(closed.exit_status, 1);
    std::string traced = read_file(trace);
    EXPECT_EQ(traced.find("Hello"), std::string::npos);
    EXPECT_EQ(traced.rfind("0100| ", 0), 0u) << traced.substr(0, 100);
}

INSTANTIATE_TEST_SUITE_P(Builds, BoardProgram, testing::ValuesIn(boards),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Builds, BoardFiles, testing::ValuesIn(boards),
                         [](const auto& info) { return std::string(info.param.name); });

// The bundled example: a banner, each line in upper case, a farewell at
// the end of input. The expected text is made here from the input file.
TEST(BoardExample, UppercasesInputLines) {
    std::string input = read_file(example_sources + "/input.txt");
    ASSERT_FALSE(input.empty());
    std::string expected;
    std::istringstream lines(input);
    std::string line;
    while (std::getline(lines, line)) {
        for (char& c : line)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        expected += line + "\r\n";
    }
    for (const Board& board : boards) {
        std::string image = examples + "/upper" + board.extension;
        process_result run = run_process(*board.binary, {*board.binary, image}, input);
        std::string prefix = std::string(board.extension) == ".s19" ? loading_line(image) : "";
        EXPECT_EQ(run.out,
                  prefix + "Tavo board - type lines, end with Ctrl-D\r\n" + expected + "BYE\r\n")
            << board.name;
        EXPECT_NE(run.err.find("\r\ninvalid transfer register : pc = ["), std::string::npos);
        EXPECT_EQ(run.exit_status, 0);
    }
}

} // namespace
