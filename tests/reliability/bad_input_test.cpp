// Bad input given to the programs as a user or a program would give it:
// broken image and module files, names that do not fit, parameter strings
// without CR, service arguments at the end of memory. Each one must end in a
// clear error, never in a crash.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/os9/kernel/module_builder.h"
#include "tests/support/process.h"

namespace {

namespace sc = service_code;

constexpr int deadline_ms = 20000;

std::vector<uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

// The same pseudo-random bytes on every run.
std::vector<uint8_t> noise(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

// --- The board programs -------------------------------------------------

struct board {
    const char* name;
    const char* binary;
    const char* extension;
    // A program at $0100 that halts at once (TFR A,X), started there.
    const char* image;
    // The image cut inside its data record.
    const char* truncated;
    // A data record whose count runs past its line and the end of the file.
    const char* overlong;
    friend void PrintTo(const board& b, std::ostream* os) { *os << b.name; }
};

const board boards[] = {
    {"Tavo", TAVO_BIN, ".hex", ":020100001F815D\n:00010001FE\n", ":0201000", ":FF0100001F81\n"},
    {"TavoSrec", TAVO_SREC_BIN, ".s19", "S10501001F8159\nS9030100FB\n", "S105010",
     "S1FF01001F81\n"},
};

class board_files : public testing::TestWithParam<board> {
protected:
    scratch_directory work;

    process_result run(const std::vector<uint8_t>& image) const {
        const board& b = GetParam();
        std::string file = std::string("image") + b.extension;
        work.write_bytes(file, image);
        work.write_bytes("stdin", {});
        // A program that loaded nothing may run without end on the empty
        // image; it is stopped after a while.
        return run_program(b.binary, {file}, {}, work.path(), work.path() + "/stdin", 2000);
    }
};

// A file that holds no well-formed record is refused before anything runs:
// one line naming the file, status 1, never a signal.
TEST_P(board_files, BrokenImagesAreRefusedClearly) {
    const board& b = GetParam();
    struct bad_file {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const bad_file files[] = {
        {"empty", {}},
        {"truncated inside a record", bytes_of(b.truncated)},
        {"a count past the line", bytes_of(b.overlong)},
        {"text", bytes_of("this is not a program image\nnor is this line\n")},
        {"noise", noise(4096)},
    };
    const std::string refusal = std::string("image") + b.extension +
                                (b.extension == std::string(".hex") ? ": not an Intel HEX file\n"
                                                                    : ": not an S-record file\n");
    for (const bad_file& file : files) {
        process_result result = run(file.bytes);
        EXPECT_FALSE(result.stopped) << file.what;
        EXPECT_EQ(result.signal, 0) << file.what;
        EXPECT_EQ(result.exit_status, 1) << file.what;
        EXPECT_EQ(result.err, refusal) << file.what;
    }
}

TEST_P(board_files, AWellFormedImageHalts) {
    process_result result = run(bytes_of(GetParam().image));
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "\r\ninvalid transfer register : pc = [0102], ir = [001f]\r\n");
}

TEST_P(board_files, AFileNameOf2000CharactersCannotBeOpened) {
    const board& b = GetParam();
    work.write_bytes("stdin", {});
    process_result result = run_program(b.binary, {std::string(2000, 'f') + b.extension}, {},
                                     work.path(), work.path() + "/stdin", deadline_ms);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(2000, 'f') + b.extension + ": File name too long\n");
    EXPECT_EQ(result.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Boards, board_files, testing::ValuesIn(boards),
                         [](const auto& info) { return std::string(info.param.name); });

// --- os9run --------------------------------------------------------------

class runner_input : public testing::Test {
protected:
    scratch_directory root; // the OS-9 root, with CMDS
    scratch_directory work; // the working directory: the data directory

    void install(const std::string& command, const std::vector<uint8_t>& bytes) const {
        root.write_bytes("CMDS/" + command, bytes);
    }
    process_result run(const std::vector<std::string>& arguments,
                    const std::string& input = "") const {
        work.write_bytes("stdin", bytes_of(input));
        return run_program(OS9RUN_BIN, arguments, {"OSNINEDIR=" + root.path()}, work.path(),
                           work.path() + "/stdin", deadline_ms);
    }
    // Installs the program and runs it; it is expected to end by itself.
    process_result run_module(const module_fields& fields, const std::string& input = "") const {
        install(fields.name, build_module(fields));
        process_result result = run({fields.name}, input);
        EXPECT_FALSE(result.stopped) << fields.name;
        EXPECT_EQ(result.signal, 0) << fields.name;
        return result;
    }
};

std::vector<uint8_t> module_header(uint16_t size, uint16_t storage) {
    std::vector<uint8_t> header{0x87,
            0xCD,
            static_cast<uint8_t>(size >> 8),
            static_cast<uint8_t>(size),
            0x00,
            0x0D,
            0x11,
            0x81,
            0x00,
            0x00,
            0x0E,
            static_cast<uint8_t>(storage >> 8),
            static_cast<uint8_t>(storage)};
    set_header_parity(header);
    return header;
}

TEST_F(runner_input, ModuleFilesThatCannotBeStartedAreRefused) {
    std::vector<uint8_t> too_long =
        build_module({.name = "long", .body = {0x5F, 0x10, 0x3F, 0x06}});
    too_long.resize(70000, 0x12);
    std::vector<uint8_t> size_past_image = module_header(0xFFF0, 0x0100);
    size_past_image.resize(0x40, 0x12);
    std::vector<uint8_t> storage_past_image = module_header(0x0040, 0xFF00);
    storage_past_image.resize(0x40, 0x12);
    std::vector<uint8_t> size_below_header = module_header(0x0005, 0x0100);
    size_below_header.resize(0x40, 0x12);
    struct bad_module {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const char* memory_full = "ERROR #207 - Memory Full\n";
    const bad_module modules[] = {
        {"0 bytes", {}, "ERROR #205 - Illegal Module Header\n"},
        {"5 bytes", {0x87, 0xCD, 0x00, 0x40, 0x00}, "ERROR #236 - Bad Module Header\n"},
        {"70,000 bytes", too_long, memory_full},
        {"a module size past the image", size_past_image, memory_full},
        {"a storage size past the image", storage_past_image, memory_full},
        {"a module size below the header", size_below_header, memory_full},
    };
    for (const bad_module& module : modules) {
        install("bad", module.bytes);
        process_result result = run({"bad"});
        EXPECT_EQ(result.out, "") << module.what;
        EXPECT_EQ(result.err, module.line) << module.what;
        EXPECT_EQ(result.exit_status, 1) << module.what;
    }
}

TEST_F(runner_input, ACommandNameThatDoesNotFitIsABadPathName) {
    for (size_t length : {600, 2000}) {
        process_result result = run({std::string(length, 'c')});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "ERROR #215 - Bad Path Name\n") << length;
        EXPECT_EQ(result.exit_status, 1) << length;
    }
}

// A root that no host path can hold: the command cannot be opened.
TEST_F(runner_input, AnOsninedirOf2000CharactersFindsNoCommand) {
    install("prog", build_module({.name = "prog", .body = {0x5F, 0x10, 0x3F, 0x06}}));
    work.write_bytes("stdin", {});
    process_result result =
        run_program(OS9RUN_BIN, {"prog"}, {"OSNINEDIR=" + root.path() + std::string(2000, '/')},
                    work.path(), work.path() + "/stdin", deadline_ms);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              "ERROR #216 - Path Name Not Found\n");
    EXPECT_NE(result.err.find("os9run: no module prog in "), std::string::npos) << result.err;
    EXPECT_EQ(result.exit_status, 1);
}

// Makes the call with X and U at the given offsets into the text and the
// given A, then exits with the error code in B; a call that wrongly
// succeeds exits with 99.
module_fields call_and_exit(uint8_t code, uint8_t a, const std::string& text, uint16_t x_offset,
                            uint16_t u_offset) {
    code_writer c;
    c.lea_pcr(0x30, "text") // LEAX text,PCR
        .bytes({0x30, 0x89, static_cast<uint8_t>(x_offset >> 8),
                static_cast<uint8_t>(x_offset)}) // LEAX n,X
        .lea_pcr(0x33, "text")
        .bytes({0x33, 0xC9, static_cast<uint8_t>(u_offset >> 8),
                static_cast<uint8_t>(u_offset)})        // LEAU n,U
        .bytes({0x86, a, 0x5F, 0x10, 0x8E, 0x00, 0x01}) // LDA #a; CLRB; LDY #1
        .os9(code)
        .branch(0x25, "failed")
        .bytes({0xC6, 99})
        .label("failed")
        .os9(sc::exit)
        .label("text")
        .text(text);
    return {.name = "caller", .body = c.finish()};
}

// Every service that takes a path name refuses one of 2,000 characters.
TEST_F(runner_input, PathNamesOf2000CharactersAreBadPathNames) {
    constexpr uint8_t read = 1, write = 2;
    struct name_service {
        const char* what;
        uint8_t code;
        uint8_t a;
    };
    const name_service services[] = {
        {"I$Open", sc::open, read}, {"I$Create", sc::create, write}, {"I$MakDir", 0x85, 0},
        {"I$ChgDir", 0x86, read},   {"I$Delete", 0x87, 0},           {"I$DeletX", 0x90, 4},
        {"F$Load", sc::load, 0},    {"F$Fork", sc::fork, 0x11},      {"F$Chain", sc::chain, 0x11},
    };
    for (const std::string& name :
         {std::string(2000, 'n') + "\r", "/dd/" + std::string(1996, 'n') + "\r"}) {
        for (const name_service& service : services) {
            // U points at the CR at the end of the name: an empty parameter string.
            process_result result = run_module(call_and_exit(service.code, service.a, name, 0,
                                                          static_cast<uint16_t>(name.size() - 1)));
            EXPECT_EQ(result.err, "ERROR #215 - Bad Path Name\n") << service.what;
            EXPECT_EQ(result.exit_status, 215) << service.what;
        }
    }
}

TEST_F(runner_input, AParameterStringWithoutCrIsRefused) {
    install("prog", build_module({.name = "prog", .body = {0x5F, 0x10, 0x3F, 0x06}}));
    // A parameter string of 300 letters and no CR, then the name.
    std::string text = std::string(300, 'p') + "prog\r";
    for (uint8_t code : {sc::fork, sc::chain}) {
        process_result result = run_module(call_and_exit(code, 0x11, text, 300, 0));
        EXPECT_EQ(result.err, "ERROR #230 - Illegal Parameter Area\n") << int{code};
        EXPECT_EQ(result.exit_status, 230) << int{code};
    }
}

// A program that stores 'a' at $FFFF, then makes calls with X = $FFFF and
// records C, B and the low byte of Y after each, then writes the record on
// path 1.
TEST_F(runner_input, ServiceCallsWithXAtTheLastByteOfMemory) {
    struct call {
        const char* what;
        uint8_t code;
        uint8_t a;
        uint16_t y;
        uint8_t carry;        // expected
        uint8_t error;        // expected B when carry is set
        int transferred = -1; // expected Y when it counts bytes
    };
    const call calls[] = {
        {"I$Open of the name a", sc::open, 1, 0, 1, 216},
        {"I$ChgDir to a", 0x86, 1, 0, 1, 216},
        {"I$Delete of a", 0x87, 0, 0, 1, 216},
        {"F$Link of a", sc::link, 0, 0, 1, 221},
        {"I$Write of 100 bytes", sc::write, 1, 100, 0, 0, 1},
        {"I$WritLn of 100 bytes", sc::writln, 1, 100, 0, 0, 1},
        {"F$PrsNam of a", 0x10, 0, 0, 0, 0},
        {"F$CRC of 256 bytes", 0x17, 0, 0x100, 0, 0},
        {"F$AllBit of 16 bits", 0x13, 0, 16, 0, 0},
        {"I$ReadLn of 80 bytes", sc::readln, 0, 80, 0, 0, 1},
        {"I$Read of 65535 bytes", sc::read, 0, 0xFFFF, 0, 0, 1},
    };
    constexpr uint16_t record = 0xE000;
    code_writer c;
    c.bytes({0x86, 'a', 0xB7, 0xFF, 0xFF}); // LDA #'a'; STA $FFFF
    uint16_t at = record;
    for (const call& k : calls) {
        c.bytes({0x8E, 0xFF, 0xFF}) // LDX #$FFFF
            .bytes({0x10, 0x8E, static_cast<uint8_t>(k.y >> 8), static_cast<uint8_t>(k.y)}) // LDY
            .bytes({0xCE, 0xE1, 0x00}) // LDU #$E100
            .bytes({0x86, k.a, 0x5F})  // LDA; CLRB
            .os9(k.code)
            .bytes({0x1F, 0xA8, 0x84, 0x01}) // TFR CC,A; ANDA #1
            .bytes({0xB7, static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at)})
            .bytes({0xF7, static_cast<uint8_t>((at + 1) >> 8), static_cast<uint8_t>(at + 1)})
            .bytes({0x1F, 0x20}) // TFR Y,D
            .bytes({0xF7, static_cast<uint8_t>((at + 2) >> 8), static_cast<uint8_t>(at + 2)});
        at = static_cast<uint16_t>(at + 3);
    }
    uint16_t length = static_cast<uint16_t>(at - record);
    c.bytes({0x86, 0x01, 0x8E, 0xE0, 0x00}) // LDA #1; LDX
        .bytes({0x10, 0x8E, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}) // LDY
        .os9(sc::write)
        .bytes({0x5F})
        .os9(sc::exit);
    process_result result = run_module({.name = "edge", .body = c.finish()}, "zz\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    // The two writes put out the one byte at $FFFF, then the record follows.
    ASSERT_EQ(result.out.size(), 2 + sizeof calls / sizeof calls[0] * 3) << result.out;
    EXPECT_EQ(result.out.substr(0, 2), "aa");
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; i++) {
        const call& k = calls[i];
        auto carry = static_cast<uint8_t>(result.out[2 + 3 * i]);
        auto b = static_cast<uint8_t>(result.out[3 + 3 * i]);
        auto y = static_cast<uint8_t>(result.out[4 + 3 * i]);
        EXPECT_EQ(carry, k.carry) << k.what;
        if (k.carry) {
            EXPECT_EQ(b, k.error) << k.what;
        }
        if (k.transferred >= 0) {
            EXPECT_EQ(y, k.transferred) << k.what;
        }
    }
}

} // namespace
