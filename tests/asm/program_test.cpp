// tavo-asm run as a user runs it: real files in a temporary folder, the
// exit status, standard output and standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "os9/module_format/module_format.h"
#include "tests/support/os9_root.h"
#include "tests/support/process.h"
#include "tests/support/scratch_directory.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

class AsmProgram : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(path(name), std::ios::binary) << contents;
    }

    std::string read(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs tavo-asm in the temporary folder with stdin on /dev/null.
    Outcome run(std::vector<std::string> arguments) const {
        return run_program(TAVO_ASM, std::move(arguments), "/dev/null");
    }

    // How a run's standard streams and limits are set up.
    struct Setup {
        std::string input = "/dev/null";
        std::vector<std::string> environment; // NAME=VALUE, added to the test's
        bool close_output = false;            // standard output closed
        long file_size_limit = -1;            // bytes, as ulimit -f sets it
    };

    // Runs a program in the temporary folder with stdin read from a file.
    // Each of `environment` is NAME=VALUE, added to the test's environment.
    Outcome run_program(const char* program, std::vector<std::string> arguments,
                        const std::string& input,
                        const std::vector<std::string>& environment = {}) const {
        return run_with(program, std::move(arguments), {input, environment});
    }

    Outcome run_with(const char* program, std::vector<std::string> arguments,
                     const Setup& setup) const {
        process_spec spec;
        spec.path = program;
        spec.argv = {program};
        spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
        spec.input_file = setup.input;
        spec.directory = folder_;
        spec.prepare = [&] {
            for (const std::string& entry : setup.environment) {
                size_t equals = entry.find('=');
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
            if (setup.close_output) close(1);
            if (setup.file_size_limit >= 0) {
                rlimit limit{static_cast<rlim_t>(setup.file_size_limit),
                             static_cast<rlim_t>(setup.file_size_limit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        };
        process_result run = run_process(spec);
        return {run.exit_status, run.out, run.err};
    }

    scratch_directory scratch_{"tavo-asm-test-"};
    std::string folder_ = scratch_.path();
};

const char program[] = "* a tiny board program\n"
                       " ORG $100\n"
                       "START LDA #$41\n"
                       " RTS\n"
                       " END START\n";

TEST_F(AsmProgram, HelpAndUsageErrors) {
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: tavo-asm [options] source.asm\n")) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run({"-h"}).out, help.out);

    Outcome none = run({});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "tavo-asm: error: one source file expected\nTry 'tavo-asm --help'.\n");
    Outcome format = run({"-f", "elf", "x.asm"});
    EXPECT_EQ(format.status, 1);
    EXPECT_EQ(format.err, "tavo-asm: error: unknown format 'elf' (bin, ihex, srec or os9)\n"
                          "Try 'tavo-asm --help'.\n");
    EXPECT_EQ(run({"--bogus", "x.asm"}).status, 1);
    EXPECT_EQ(run({"-D", "1X=2", "x.asm"}).status, 1);
    Outcome missing = run({"nothere.asm"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "nothere.asm: error: cannot read: No such file or directory\n");
    EXPECT_TRUE(entries().empty());
}

// The records below are worked out by hand: LDA #$41 is 86 41, RTS 39.
TEST_F(AsmProgram, EachOutputFormat) {
    write("prog.asm", program);
    Outcome hex = run({"prog.asm"});
    EXPECT_EQ(hex.status, 0) << hex.err;
    EXPECT_EQ(hex.out + hex.err, "");
    // 03+01+00+00+86+41+39 = $104: checksum $FC. End: 00+01+00+01 = 2: $FE.
    EXPECT_EQ(read("prog.hex"), ":03010000864139FC\n:00010001FE\n");

    EXPECT_EQ(run({"-f", "srec", "-o", "prog.s19", "prog.asm"}).status, 0);
    // S0: count $0B, address 0, the name; S1: 06+01+00+86+41+39 = $107,
    // checksum $F8; S9: 03+01+00 = 4, checksum $FB.
    std::string name_hex = "70726F672E733139"; // "prog.s19"
    unsigned sum = 0x0B;
    for (char c : std::string("prog.s19"))
        sum += static_cast<unsigned char>(c);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", ~sum & 0xFF);
    EXPECT_EQ(read("prog.s19"),
              "S00B0000" + name_hex + checksum + "\nS1060100864139F8\nS9030100FB\n");

    EXPECT_EQ(run({"--format=bin", "prog.asm"}).status, 0);
    EXPECT_EQ(read("prog.bin"), "\x86\x41\x39");

    EXPECT_EQ(run({"-f", "os9", "prog.asm"}).status, 1);
    EXPECT_FALSE(exists("prog"));
}

TEST_F(AsmProgram, Os9ModuleWithIncludeDefinesListingAndDepfile) {
    mkdir(path("src").c_str(), 0755);
    write("src/hello.asm", " INCLUDE os9defs.inc\n"
                           " MOD eom,name,Prgrm+Objct,ReEnt+1,start,size\n"
                           "size EQU 256\n"
                           "name FCS /hello/\n"
                           "start LEAX text,PCR\n"
                           " LDY #GREETING\n"
                           " LDA #StdOut\n"
                           " OS9 I$WritLn\n"
                           " CLRB\n"
                           " OS9 F$Exit\n"
                           "text FCC /Hi/\n"
                           " FCB $0D\n"
                           " EMOD\n"
                           "eom EQU *\n");
    Outcome result = run({"-f", "os9", "-I", ASM_INCLUDE_DIR, "-D", "GREETING=3", "-o", "hello",
                          "-l", "hello.lst", "-M", "hello.d", "src/hello.asm"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string module = read("hello");
    ASSERT_GT(module.size(), 16u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(module.data());
    EXPECT_EQ(crc24(0xFFFFFF, bytes, module.size()), 0x800FE3u);
    EXPECT_EQ(bytes[2] << 8 | bytes[3], static_cast<int>(module.size()));
    EXPECT_EQ(bytes[6], 0x11);
    EXPECT_EQ(bytes[7], 0x81);
    EXPECT_NE(module.find("\x10\x8E\x00\x03"), std::string::npos) << "LDY #GREETING";
    EXPECT_NE(module.find("\x10\x3F\x8C"), std::string::npos) << "OS9 I$WritLn";
    EXPECT_EQ(read("hello.d"),
              "hello: src/hello.asm " + std::string(ASM_INCLUDE_DIR) + "/os9defs.inc\n");
    std::string listing = read("hello.lst");
    EXPECT_NE(listing.find("0000  87CD"), std::string::npos) << listing;
    EXPECT_NE(listing.find("GREETING"), std::string::npos) << listing;
}

// The build tree holds os9defs.inc where an install does: share/tavo
// beside the program's folder. A folder given with -I comes first.
TEST_F(AsmProgram, Os9DefsFoundWithoutInclude) {
    write("codes.asm", " INCLUDE os9defs.inc\n FCB F$Exit,I$WritLn,E$EOF,C$CR\n");
    Outcome result = run({"-f", "bin", "-M", "codes.d", "codes.asm"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read("codes.bin"), "\x06\x8C\xD3\x0D");
    std::string rule = read("codes.d");
    EXPECT_TRUE(rule.starts_with("codes.bin: codes.asm /")) << rule;
    EXPECT_TRUE(rule.ends_with("/share/tavo/os9defs.inc\n")) << rule;

    mkdir(path("mine").c_str(), 0755);
    write("mine/os9defs.inc", "F$Exit EQU $66\nI$WritLn EQU 0\nE$EOF EQU 0\nC$CR EQU 0\n");
    ASSERT_EQ(run({"-f", "bin", "-I", "mine", "codes.asm"}).status, 0);
    EXPECT_EQ(read("codes.bin"), std::string("\x66\0\0\0", 4));
}

TEST_F(AsmProgram, AnErroneousSourceWritesNothing) {
    write("bad.asm", " NOP\n FOO 1\n LDA #1000\n");
    write("bad.hex", "old contents\n");
    Outcome result = run({"-l", "bad.lst", "-M", "bad.d", "bad.asm"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "bad.asm:2: error: unknown instruction 'FOO'\n"
                          "bad.asm:3: error: value 1000 does not fit in 8 bits\n");
    EXPECT_EQ(read("bad.hex"), "old contents\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"bad.asm", "bad.hex"}));
}

// What is left of a descriptor's input, read without waiting.
std::string drain(int fd) {
    std::string data;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<size_t>(count));
    return data;
}

const char program_hex[] = ":03010000864139FC\n:00010001FE\n";

TEST_F(AsmProgram, DashIsStandardOutput) {
    write("prog.asm", program);
    Outcome hex = run({"-o", "-", "prog.asm"});
    EXPECT_EQ(hex.status, 0) << hex.err;
    EXPECT_EQ(hex.out, program_hex);
    Outcome both = run({"-f", "srec", "-o", "-", "--listing=-", "prog.asm"});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(both.out.starts_with("S00B000070726F672E733139"))
        << "header prog.s19: " << both.out;
    size_t listing = both.out.find("S9030100FB\n");
    ASSERT_NE(listing, std::string::npos) << both.out;
    EXPECT_NE(both.out.find("0100  8641", listing), std::string::npos) << "then the listing";
    EXPECT_EQ(entries(), (std::vector<std::string>{"prog.asm"})) << "no file named -";

    write("bad.asm", " FOO\n");
    Outcome bad = run({"-o", "-", "bad.asm"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
}

// A FIFO is written through, never replaced; an erroneous source leaves it
// unopened (a reader would see a writer come and go).
TEST_F(AsmProgram, FifoIsWrittenInPlace) {
    write("prog.asm", program);
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    int reader = open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Outcome result = run({"-o", "pipe", "prog.asm"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(drain(reader), program_hex);
    close(reader);
    struct stat info;
    ASSERT_EQ(lstat(path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(entries(), (std::vector<std::string>{"pipe", "prog.asm"}));
}

// A terminal of the test's own stands for any character device: the bytes
// arrive on it and its node stays what it was.
TEST_F(AsmProgram, CharacterDeviceIsWrittenInPlace) {
    write("prog.asm", program);
    int master, slave;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    struct stat before, after;
    ASSERT_EQ(stat(name, &before), 0);
    Outcome result = run({"-o", name, "-l", name, "prog.asm"});
    EXPECT_EQ(result.status, 0) << result.err;
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string received = drain(master);
    EXPECT_TRUE(received.starts_with(program_hex)) << received;
    EXPECT_NE(received.find("0100  8641"), std::string::npos) << received;
    ASSERT_EQ(stat(name, &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    close(slave);
    close(master);
}

// A link is followed: its target gets the new contents (atomically, being
// a regular file) and the link stays a link; a dangling link's target is
// created; a link to a FIFO writes into the FIFO.
TEST_F(AsmProgram, SymbolicLinksAreFollowed) {
    write("prog.asm", program);
    mkdir(path("real").c_str(), 0755);
    write("real/target.hex", "old\n");
    ASSERT_EQ(symlink("real/target.hex", path("near").c_str()), 0);
    ASSERT_EQ(symlink("near", path("far").c_str()), 0); // a chain of two
    ASSERT_EQ(symlink((folder_ + "/real/new.hex").c_str(), path("dangling").c_str()), 0);

    EXPECT_EQ(run({"-o", "far", "prog.asm"}).status, 0);
    EXPECT_EQ(read("real/target.hex"), program_hex);
    EXPECT_EQ(run({"-o", "dangling", "prog.asm"}).status, 0);
    EXPECT_EQ(read("real/new.hex"), program_hex);
    for (const char* link : {"near", "far", "dangling"}) {
        struct stat info;
        ASSERT_EQ(lstat(path(link).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    }

    ASSERT_EQ(mkfifo(path("real/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/pipe", path("to-pipe").c_str()), 0);
    int reader = open(path("real/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(run({"-o", "to-pipe", "prog.asm"}).status, 0);
    EXPECT_EQ(drain(reader), program_hex);
    close(reader);

    write("bad.asm", " FOO\n");
    EXPECT_EQ(run({"-o", "far", "bad.asm"}).status, 1);
    EXPECT_EQ(read("real/target.hex"), program_hex) << "an erroneous source changes nothing";
    EXPECT_EQ(entries(), (std::vector<std::string>{"bad.asm", "dangling", "far", "near", "prog.asm",
                                                   "real", "to-pipe"}));

    ASSERT_EQ(symlink("loop", path("loop").c_str()), 0);
    Outcome loop = run({"-o", "loop", "prog.asm"});
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.err, "tavo-asm: error: cannot write loop: Too many levels of symbolic links\n");
}

TEST_F(AsmProgram, NeitherADirectoryNorTheSourceIsReplaced) {
    write("prog.asm", program);
    mkdir(path("out").c_str(), 0755);
    Outcome folder = run({"-o", "out", "prog.asm"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "tavo-asm: error: cannot write out: Is a directory\n");
    ASSERT_EQ(symlink("prog.asm", path("alias").c_str()), 0);
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-o", "./prog.asm", "prog.asm"}, "the output './prog.asm' is the source 'prog.asm'"},
        {{"-o", "alias", "prog.asm"}, "the output 'alias' is the source 'prog.asm'"},
        {{"-l", "alias", "prog.asm"}, "the listing 'alias' is the source 'prog.asm'"},
        {{"-M", "prog.asm", "prog.asm"}, "the depfile 'prog.asm' is the source 'prog.asm'"},
        {{"-f", "os9", "prog"},
         "the output's default name 'prog' is the source; name the "
         "output with -o"},
        {{"-o", "same", "-l", "./same", "prog.asm"},
         "the output 'same' and the listing './same' are one file"},
        {{"-o", "out/../x.hex", "-M", "x.hex", "prog.asm"},
         "the output 'out/../x.hex' and the depfile 'x.hex' are one file"},
    };
    for (const Case& c : cases) {
        Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  std::string("tavo-asm: error: ") + c.message + "\nTry 'tavo-asm --help'.\n");
    }
    EXPECT_EQ(read("prog.asm"), program);
    EXPECT_EQ(entries(), (std::vector<std::string>{"alias", "out", "prog.asm"}));
}

// A binary file as source: every message stays printable text.
TEST_F(AsmProgram, BinarySourceGivesPrintableMessages) {
    std::string binary;
    for (int i = 0; i < 512; i++)
        binary += static_cast<char>((i * 37) & 0xFF);
    write("blob.bin", binary);
    Outcome result = run({"-o", "blob.hex", "blob.bin"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(result.err.empty());
    for (char c : result.err)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F))
            << "byte " << int(c) << " in " << result.err;
    EXPECT_NE(result.err.find("\\x"), std::string::npos) << result.err;
    EXPECT_FALSE(exists("blob.hex"));
}

// A module written with os9defs.inc, run by os9run: the runner's answers
// carry the codes the file gives them (defcheck.asm says which).
TEST_F(AsmProgram, Os9DefsAgreeWithTheRunner) {
    os9_session session;
    Outcome assembled =
        run({"-f", "os9", "-o", session.root.file("CMDS/defcheck"), DEFCHECK_SOURCE});
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    session.work.write("data", "one line\n");
    // Standard input on a character device, so that path 0 has SCF's option
    // section (a file there would report DT.RBF, as it is).
    os9_result checked = session.run({"defcheck"}, "", input_kind::null_device);
    EXPECT_EQ(checked.exit_status, 0) << "the number of the failing check; " << checked.err;
    EXPECT_EQ(checked.out, "DEFS OK\n"); // a line ends with LF on a host pipe
}

// The monitor of the assembler's tests, assembled by the program and run
// on the board: each command's answer shows that the table offsets, the
// '<' variables and the far help text came out right.
TEST_F(AsmProgram, MonitorRunsOnTheBoard) {
    Outcome assembled = run({"-o", "monitor.hex", MONITOR_SOURCE});
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    EXPECT_EQ(assembled.err, "");
    write("input", "h\n"
                   "S 0300 86\nS 0301 41\nS 0302 BD\nS 0303 E0\nS 0304 03\nS 0305 39\n"
                   "M 0300\n"
                   "G 0300\n"
                   "X 0300 6\n"
                   "R\n"
                   "\n"
                   "Z\n"
                   "M\n"
                   "S 0400 FF\bE\n" // the backspace takes the last F back: FE
                   "m 3FE\n"
                   "Q\n"
                   "M 0300\n");
    Outcome board = run_program(TAVO, {"monitor.hex"}, path("input"));
    EXPECT_EQ(board.status, 0);
    const std::string zeros = " 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(board.out, "TAVMON 1.0\r\n"
                         "> H\r\n"
                         "M AAAA       SHOW 16 BYTES\r\n"
                         "S AAAA BB    STORE\r\n"
                         "G AAAA       CALL\r\n"
                         "X AAAA NNNN  SUM\r\n"
                         "R W H Q\r\n"
                         "> S 0300 86\r\n> S 0301 41\r\n> S 0302 BD\r\n"
                         "> S 0303 E0\r\n> S 0304 03\r\n> S 0305 39\r\n"
                         "> M 0300\r\n"
                         "0300: 86 41 BD E0 03 39" +
                             zeros +
                             "\r\n"
                             "> G 0300\r\n"
                             "A" // LDA #'A, JSR $E003 (PUTCH), RTS
                             "> X 0300 6\r\n"
                             "02A0\r\n" // $86+$41+$BD+$E0+$03+$39
                             "> R\r\n"
                             "PC=E19B S=7EFE DP=7F\r\n" // after SWI in CMDREG; BSR DISPAT's return
                             "> \r\n"
                             "> Z\r\n?\r\n"
                             "> M\r\n?\r\n"
                             "> S 0400 FF\b \bE\r\n"
                             "> M 3FE\r\n"
                             "03FE: 00 00 FE 00 00 00 00 00 00 00 00 00 00 00 00 00\r\n"
                             "> Q\r\n"
                             "BYE\r\n");
    EXPECT_NE(board.err.find("invalid transfer register : pc = [e1a8]"), std::string::npos)
        << board.err;

    // At the end of the input the monitor stops as for Q.
    write("empty", "");
    Outcome ended = run_program(TAVO, {"monitor.hex"}, path("empty"));
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.out, "TAVMON 1.0\r\n> BYE\r\n");
}

TEST_F(AsmProgram, UnwritableOutputIsAnError) {
    write("prog.asm", program);
    Outcome result = run({"-o", "no/such/folder/prog.hex", "prog.asm"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "tavo-asm: error: cannot write no/such/folder/prog.hex: No such file or directory\n");
}

TEST_F(AsmProgram, VersionHelpAndPragmaOption) {
    Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("tavo-asm ")) << version.out;
    Outcome help = run({"--help"});
    for (const char* part : {"MOD size,name", "EMOD", "os9defs.inc", "-f os9", "--pragma",
                             "noforwardrefmax", "--list-includes"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    Outcome bad = run({"--pragma", "pcaspcr,bogus", "x.asm"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "tavo-asm: error: unknown pragma 'bogus' (condundefzero, nosymbolcase, "
                       "pcaspcr, noforwardrefmax)\nTry 'tavo-asm --help'.\n");
}

// A command written as the OS-9 source trees write them (tests/asm/dialect/hi.asm),
// assembled with the pragmas their build files give, to the bytes worked out
// by hand, then run.
TEST_F(AsmProgram, Os9CommandInTheTreesDialect) {
    os9_session session;
    Outcome assembled = run({"-f", "os9", "--pragma", "condundefzero,nosymbolcase", "--pragma",
                             "pcaspcr,noforwardrefmax", "-o", session.root.file("CMDS/hi"), "-l",
                             "hi.lst", DIALECT_DIR "/hi.asm"});
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    EXPECT_EQ(assembled.err, "");
    const std::string expected_body = {
        // header: size $32, name at $0D, Prgrm+Objct, ReEnt!1, parity, Start, 1 byte of data
        '\x87', '\xCD', 0x00,   0x32, 0x00, 0x0D, 0x11,   '\x81',
        0x1A,   0x00,   0x0F,   0x00, 0x01, 'h',  '\xE9', // name: FCS /hi/
        0x30,   '\x8C', 0x17,                             // LEAX Msg,PCR: $29 - $12
        0x10,   '\x8E', 0x00,   0x03,                     // LDY #MsgLen
        '\x86', 0x01,                                     // LDA #stdout
        0x10,   0x3F,   '\x8C',                           // OS9 I$WritLn
        0x25,   0x09,                                     // BCS Err@
        '\x86', 0x01,                                     // LDA #^$FE
        '\xA7', '\xC4',                                   // STA count,U
        0x6A,   '\xC4',                                   // loop@ DEC count,U
        0x26,   '\xFC',                                   // BNE loop@
        0x5F,                                             // CLRB
        0x10,   0x3F,   0x06,                             // Err@ OS9 F$Exit
        'h',    'i',    0x0D,                             // Msg
        0x30,   '\x8C', '\xFA',                           // LEAX Msg,PC: $29 - $2F
    };
    std::string module = session.root.read("CMDS/hi");
    ASSERT_EQ(module.size(), 0x32u);
    EXPECT_EQ(module.substr(0, 0x2F), expected_body);
    EXPECT_EQ(crc24(0xFFFFFF, reinterpret_cast<const uint8_t*>(module.data()), module.size()),
              0x800FE3u);
    // The listing shows the USE lines, not the definition file's own.
    std::string listing = read("hi.lst");
    EXPECT_NE(listing.find("use     tdefs.d"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Prgrm    equ"), std::string::npos) << listing;

    os9_result ran = session.run({"hi"}, "", input_kind::null_device);
    EXPECT_EQ(ran.exit_status, 0) << ran.err;
    EXPECT_EQ(ran.out, "hi\n");

    // Without the pragmas the trees' source does not assemble.
    Outcome plain = run({"-f", "os9", "-o", "plain", DIALECT_DIR "/hi.asm"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_FALSE(exists("plain"));
}

TEST_F(AsmProgram, ListIncludes) {
    write("defs.inc", "SEVEN EQU 7\n");
    write("prog.asm", " INCLUDE defs.inc\n FCB SEVEN\n");
    ASSERT_EQ(run({"-f", "bin", "-l", "short.lst", "prog.asm"}).status, 0);
    ASSERT_EQ(run({"-f", "bin", "--list-includes", "-l", "long.lst", "prog.asm"}).status, 0);
    std::string brief = read("short.lst"), full = read("long.lst");
    EXPECT_EQ(brief.find("SEVEN EQU 7"), std::string::npos) << brief;
    EXPECT_NE(brief.find(" INCLUDE defs.inc"), std::string::npos) << brief;
    EXPECT_NE(brief.find("SEVEN                   $0007"), std::string::npos) << "symbols";
    EXPECT_NE(full.find("      =0007          SEVEN EQU 7"), std::string::npos) << full;
}

// Hostile sources end at once with a message naming the file and line.
TEST_F(AsmProgram, HostileSourcesAreRefused) {
    write("zero.asm", " NOP\n INCLUDE /dev/zero\n");
    write("long.asm", " NOP\n FCB " + std::string(70000, '1') + "\n");
    write("deep.asm", " FCB " + std::string(7000, '(') + "1" + std::string(7000, ')') + "\n");
    std::string many;
    for (int i = 0; i < 100000; i++)
        many += " bad\n";
    write("many.asm", many);
    mkdir(path("folder.asm").c_str(), 0755);
    struct Case {
        const char* source;
        std::string err;
    } cases[] = {
        {"/dev/zero", "/dev/zero: error: cannot read: not a regular file or FIFO\n"},
        {"zero.asm", "zero.asm:2: error: cannot read include file '/dev/zero': not a regular "
                     "file or FIFO\n"},
        {"long.asm", "long.asm:2: error: line longer than 65536 bytes\n"},
        {"deep.asm", "deep.asm:1: error: expression nested too deeply\n"},
        {"folder.asm", "folder.asm: error: cannot read: Is a directory\n"},
    };
    for (const Case& c : cases) {
        Outcome result = run({"-o", "out.hex", c.source});
        EXPECT_EQ(result.status, 1) << c.source;
        EXPECT_EQ(result.err, c.err);
    }
    Outcome flood = run({"-o", "out.hex", "many.asm"});
    EXPECT_EQ(flood.status, 1);
    EXPECT_EQ(std::count(flood.err.begin(), flood.err.end(), '\n'), 101);
    EXPECT_TRUE(flood.err.ends_with("many.asm:101: error: too many errors\n")) << flood.err;
    EXPECT_FALSE(exists("out.hex"));
}

// A folder with the include's name is not the file: the search goes on.
TEST_F(AsmProgram, AFolderIsNotAnInclude) {
    mkdir(path("defs").c_str(), 0755);
    mkdir(path("lib").c_str(), 0755);
    write("lib/defs", "X EQU 3\n");
    write("prog.asm", " INCLUDE defs\n FCB X\n");
    Outcome result = run({"-f", "bin", "-I", "lib", "prog.asm"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read("prog.bin"), "\x03");
}

// No output may replace a file the source includes; the check comes before
// anything is written.
TEST_F(AsmProgram, AnIncludedFileIsNotReplaced) {
    write("defs.inc", "SEVEN EQU 7\n");
    write("prog.asm", " INCLUDE defs.inc\n FCB SEVEN\n");
    Outcome result = run({"-f", "bin", "-o", "prog.bin", "-M", "./defs.inc", "prog.asm"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tavo-asm: error: the depfile './defs.inc' is the included file "
                          "'defs.inc'\n");
    EXPECT_EQ(read("defs.inc"), "SEVEN EQU 7\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"defs.inc", "prog.asm"}));
}

// A replaced output keeps its mode and owner; one with other hard links is
// written in place, so every link sees the new bytes.
TEST_F(AsmProgram, ReplacedOutputsKeepModeOwnerAndLinks) {
    write("prog.asm", program);
    write("prog.hex", "old\n");
    ASSERT_EQ(chmod(path("prog.hex").c_str(), 0750), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path("prog.hex").c_str(), 4321, 4321), 0);
    }
    write("kept.bin", "old\n");
    ASSERT_EQ(link(path("kept.bin").c_str(), path("other.bin").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(path("kept.bin").c_str(), &before), 0);

    ASSERT_EQ(run({"prog.asm"}).status, 0);
    ASSERT_EQ(run({"-f", "bin", "-o", "kept.bin", "prog.asm"}).status, 0);
    struct stat hex, kept;
    ASSERT_EQ(stat(path("prog.hex").c_str(), &hex), 0);
    EXPECT_EQ(read("prog.hex"), program_hex);
    EXPECT_EQ(hex.st_mode & 07777, 0750u);
    if (root) {
        EXPECT_EQ(hex.st_uid, 4321u);
    }
    ASSERT_EQ(stat(path("kept.bin").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, before.st_ino);
    EXPECT_EQ(kept.st_nlink, 2u);
    EXPECT_EQ(read("other.bin"), "\x86\x41\x39");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"kept.bin", "other.bin", "prog.asm", "prog.hex"}));
}

// Under a file size limit every output is written or none, and no temporary
// file stays behind: here the output fits and the listing does not.
TEST_F(AsmProgram, AllOutputsOrNone) {
    std::string source = " ORG $100\n";
    for (int i = 0; i < 200; i++)
        source += " NOP                 a line of the listing\n";
    write("prog.asm", source);
    write("prog.hex", "old\n");
    Setup limited;
    limited.file_size_limit = 1024;
    Outcome result = run_with(TAVO_ASM, {"-l", "prog.lst", "prog.asm"}, limited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tavo-asm: error: cannot write prog.lst: File too large\n");
    EXPECT_EQ(read("prog.hex"), "old\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"prog.asm", "prog.hex"}));
    // Standard output (as a device or FIFO) is written once every temporary
    // file is complete: when it fails, no regular output is replaced, and
    // the closed stream's number was not taken by a temporary file.
    write("small.asm", program);
    Outcome closed = run_with(TAVO_ASM, {"-o", "small.hex", "-l", "-", "small.asm"},
                              Setup{"/dev/null", {}, true});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "tavo-asm: error: cannot write -: Bad file descriptor\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"prog.asm", "prog.hex", "small.asm"}));
}

// A closed standard output stays closed: no output file takes its number,
// and what would go to it is an error, as a full one is.
TEST_F(AsmProgram, ClosedOrFullStandardOutput) {
    write("prog.asm", program);
    Setup closed{"/dev/null", {}, true};
    EXPECT_EQ(run_with(TAVO_ASM, {"prog.asm"}, closed).status, 0);
    EXPECT_EQ(read("prog.hex"), program_hex);
    Outcome help = run_with(TAVO_ASM, {"--help"}, closed);
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.err, "tavo-asm: error: cannot write standard output: Bad file descriptor\n");
}

} // namespace
