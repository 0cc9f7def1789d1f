/*
 * Writes small image files to a scratch directory, loads them and checks the return value, the
 * exact messages, the bytes in memory and the program counter. The fixture's fixture() makes the
 * file and load() runs load_image on the shared machine while it captures standard error. Tests
 * that go through a table of cases build a new machine for each one, so that no bytes are left
 * over from the case before. The outcomes told apart are a clean load, a load with a warning, an
 * error at a line, and a refusal of the whole file. The last test covers the machine's own
 * loaders, which end the process instead of returning false.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "frame/loaders.h"
#include "tests/frame/test_machine.h"
#include "tests/support/scratch_directory.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

class Loaders : public testing::Test {
protected:
    scratch_directory folder{"tavo-loaders-"};
    // This is initialised from folder, so it has to be declared after it: members are constructed
    // in the order of their declaration.
    std::string dir = folder.path();
    MotorolaMachine machine;

    std::string fixture(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before its path is returned. Writing the same name again replaces the
        // earlier contents.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Loads and returns the result; what went to standard error in messages.
    bool load(const std::string& path, image_format format, std::string& messages) {
        // Captures of one stream cannot be nested, so a test must not capture standard error
        // itself around load(). messages is assigned, not appended to, and holds the text of the
        // latest load alone.
        CaptureStderr();
        bool loaded = load_image(machine, path.c_str(), format);
        messages = GetCapturedStderr();
        return loaded;
    }
};

TEST(HexDigits, PairsConvertWithoutValidation) {
    struct Case {
        // A bad digit gives no error. "1G" is 0x01 and not 0x10, so a good first digit is not
        // shifted up when the second is bad, and "G1" is 0x00 although its second digit is good.
        const char* text;
        int value;
    } cases[] = {{"3f", 0x3F}, {"A0", 0xA0}, {"G1", 0x00}, {"1G", 0x01}};
    for (const Case& c : cases) {
        // The length leaves out the terminating zero, so the stream ends right after the two
        // digits. Mode "r" never writes to the buffer, which makes the const_cast harmless.
        FILE* stream = fmemopen(const_cast<char*>(c.text), 2, "r");
        EXPECT_EQ(Tavo::read_hex_byte(stream), c.value) << c.text;
        fclose(stream);
    }
    char word[] = "12ab";
    FILE* stream = fmemopen(word, 4, "r");
    EXPECT_EQ(Tavo::read_hex_word(stream), 0x12AB);
    fclose(stream);
}

TEST_F(Loaders, SrecHeaderDataUpToTheLastByteAndStart) {
    // Differs from the start address in the file, so the check of pc below shows that the S9
    // record set it.
    machine.pc = 0x5555;
    // The count takes in address, data and checksum: S107 is 2 + 4 + 1 bytes, so the four data
    // bytes fill $FFFC to $FFFF. Its checksum is the complement of the sum's low byte: the sum is
    // $20C, and $0C inverted is $F3. The S0 text 48 44 52 is the "HDR" printed, and the S5 record
    // changes nothing.
    std::string path = fixture("p.s19", "S00600004844521B\n"
                                        "S107FFFC01020304F3\n"
                                        "S5030001FB\n"
                                        "S9031000EC\n");
    std::string messages;
    CaptureStdout();
    EXPECT_TRUE(load(path, image_format::srec, messages));
    EXPECT_EQ(GetCapturedStdout(), "Loading: HDR\r\n");
    EXPECT_EQ(messages, "");
    EXPECT_EQ(machine.memory[0xFFFC], 0x01);
    EXPECT_EQ(machine.memory[0xFFFF], 0x04);
    // Would be nonzero if the loader ran one byte too far and wrapped around.
    EXPECT_EQ(machine.memory[0x0000], 0x00);
    EXPECT_EQ(machine.pc, 0x1000);
    EXPECT_TRUE(machine.log.empty()) << "loaders store into the image, not through write";
}

// LF, CR LF and CR alone end lines; digits may be lower case; text between
// records and blank lines are passed over.
TEST_F(Loaders, IntelHexLineEndsCaseAndTextBetweenRecords) {
    const char* records[] = {":0301000086418ea7", "; a comment", "", ":00020000FE", ":00000001FF"};
    for (const char* line_end : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (std::string record : records)
            text += record + line_end;
        MotorolaMachine m;
        // The end record's address is zero, which is also what a new machine may hold, so pc
        // starts at another value to make the change visible.
        m.pc = 0x7777;
        std::string path = fixture("p.hex", text);
        CaptureStderr();
        EXPECT_TRUE(load_image(m, path.c_str(), image_format::intel_hex));
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(m.memory[0x0100], 0x86) << testing::PrintToString(line_end);
        EXPECT_EQ(m.memory[0x0101], 0x41);
        EXPECT_EQ(m.memory[0x0102], 0x8E);
        EXPECT_EQ(m.pc, 0x0000);
    }
}

TEST_F(Loaders, IntelHexEndRecordSetsStartAddressAndEndsTheLoad) {
    // The text after the end record would do no harm as text between records, but reading has to
    // stop at type 01 in any case. Its address field, 0100, becomes pc.
    std::string path = fixture("p.hex", ":01FFFF0039C8\n:00010001FE\nafter the end: not read\n");
    std::string messages;
    EXPECT_TRUE(load(path, image_format::intel_hex, messages));
    EXPECT_EQ(messages, "");
    EXPECT_EQ(machine.memory[0xFFFF], 0x39);
    EXPECT_EQ(machine.pc, 0x0100);
}

// Extended-address records (segment, upper linear) of zero keep the
// records in the 64 KiB; the start linear address record is passed over.
TEST_F(Loaders, IntelHexAcceptsExtendedAddressesOfZero) {
    // The type 05 record carries $1234, yet pc must come from the address of the end record,
    // $3000.
    std::string path = fixture("p.hex", ":020000040000FA\n"
                                        ":020000020000FC\n"
                                        ":0400000500001234B1\n"
                                        ":02300000CAFE06\n"
                                        ":00300001CF\n");
    std::string messages;
    EXPECT_TRUE(load(path, image_format::intel_hex, messages));
    EXPECT_EQ(machine.memory[0x3000], 0xCA);
    EXPECT_EQ(machine.memory[0x3001], 0xFE);
    EXPECT_EQ(machine.pc, 0x3000);
}

// What the 64 KiB cannot hold, and lines no record is as long as, are
// errors at their line; nothing wraps to $0000. A line of 1 KiB is still
// read (text between records), one byte more is refused at once.
TEST_F(Loaders, WhatMemoryCannotHoldIsAnErrorAtItsLine) {
    // Exactly the longest line accepted; the cases below add one more '*' to go over the limit.
    const std::string comment(1024, '*');
    struct Case {
        const char* name;
        image_format format;
        std::string text;
        std::string message; // after "file:"; empty: loaded
    } cases[] = {
        {"hex up to $FFFF", image_format::intel_hex, ":02FFFE00AABB9C\n:00000001FF\n", ""},
        {"hex past $FFFF", image_format::intel_hex, ":02FFFE00AABB9C\n:02FFFF00AABB9B\n",
         "2: record runs past $FFFF"},
        {"srec past $FFFF", image_format::srec, "S107FFFD01020304F2\nS9031000EC\n",
         "1: record runs past $FFFF"},
        {"segment", image_format::intel_hex, ":02FFFE00AABB9C\n:020000021000EC\n",
         "2: extended address beyond 64 KiB"},
        {"upper linear address", image_format::intel_hex, ":020000040001F9\n",
         "1: extended address beyond 64 KiB"},
        {"short extended address", image_format::intel_hex, ":02FFFE00AABB9C\n:0100000400FB\n",
         "2: malformed Intel HEX record"},
        {"1 KiB line", image_format::intel_hex, ":02FFFE00AABB9C\n" + comment + "\n:00000001FF\n",
         ""},
        {"longer hex line", image_format::intel_hex,
         ":02FFFE00AABB9C\n\n" + comment + "*\n:00000001FF\n",
         "3: line longer than any Intel HEX record"},
        {"longer srec line", image_format::srec, comment + "*", "1: line longer than any S-record"},
    };
    for (const Case& c : cases) {
        MotorolaMachine m;
        std::string path = fixture("p.img", c.text);
        CaptureStderr();
        bool loaded = load_image(m, path.c_str(), c.format);
        std::string messages = GetCapturedStderr();
        EXPECT_EQ(loaded, c.message.empty()) << c.name;
        EXPECT_EQ(messages, c.message.empty() ? "" : path + ":" + c.message + "\n") << c.name;
        // Wrapping would show here: two bytes from $FFFF would put $BB at $0000, and four bytes
        // from $FFFD would put $04 there.
        EXPECT_EQ(m.memory[0x0000], 0x00) << c.name;
    }
}

// Common assemblers write a wrong checksum on the end record: a warning
// with file and line, and the record counts.
TEST_F(Loaders, WrongChecksumWarnsAndLoads) {
    // The end record adds up to 01 + 01 = 02, so its checksum should be FE; FF is wrong.
    std::string hex = fixture("p.hex", ":01200000AA35\n:00010001FF\n");
    std::string messages;
    EXPECT_TRUE(load(hex, image_format::intel_hex, messages));
    EXPECT_EQ(messages, hex + ":2: warning: wrong checksum, record loaded\n");
    EXPECT_EQ(machine.memory[0x2000], 0xAA);
    EXPECT_EQ(machine.pc, 0x0100);

    // The sum 05 + 20 + BB + BB is $19B, so 64 would be right instead of 00. The machine still
    // holds $AA and pc $0100 from the first load, so the checks below show that this record and
    // the S9 record took effect.
    std::string srec = fixture("p.s19", "S1052000BBBB00\nS9031000EC\n");
    EXPECT_TRUE(load(srec, image_format::srec, messages));
    EXPECT_EQ(messages, srec + ":1: warning: wrong checksum, record loaded\n");
    EXPECT_EQ(machine.memory[0x2000], 0xBB);
    EXPECT_EQ(machine.pc, 0x1000);
}

TEST_F(Loaders, WithoutEndRecordWarnsAndKeepsPc) {
    machine.pc = 0xBEEF;
    std::string hex = fixture("p.hex", ":01200000AA35\n");
    std::string messages;
    EXPECT_TRUE(load(hex, image_format::intel_hex, messages));
    EXPECT_EQ(messages, hex + ": warning: no end record, the program starts at beef\n");
    EXPECT_EQ(machine.memory[0x2000], 0xAA);
    EXPECT_EQ(machine.pc, 0xBEEF);

    // The end of line is CR LF here, and the file again has no start record. $2001 was not touched
    // by the first load, so its value comes from this one.
    std::string srec = fixture("p.s19", "S1052000AABB75\r\n");
    EXPECT_TRUE(load(srec, image_format::srec, messages));
    EXPECT_EQ(messages, srec + ": warning: no end record, the program starts at beef\n");
    EXPECT_EQ(machine.memory[0x2001], 0xBB);
    EXPECT_EQ(machine.pc, 0xBEEF);
}

// Files that hold no data record of the loader's format are refused with
// one line naming the file, whatever they are.
TEST_F(Loaders, FilesOfAnotherKindAreRefused) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"text", "Some notes\nabout the program\n"},
        {"garbage", std::string("\x7f"
                                "ELF\x02\x01\x01\0\0:S\xff\n\x13",
                                15)},
        {"truncated first record", ":10010000"},
        {"only an end record", ":00000001FF\nS9031000EC\n"},
    };
    // Each text goes through both loaders. The truncated record announces 16 bytes and has none;
    // with no good record before it, the file as a whole is refused and no line is named.
    for (const Case& c : cases) {
        std::string path = fixture("f.img", c.text);
        std::string messages;
        EXPECT_FALSE(load(path, image_format::intel_hex, messages)) << c.name;
        EXPECT_EQ(messages, path + ": not an Intel HEX file\n") << c.name;
        EXPECT_FALSE(load(path, image_format::srec, messages)) << c.name;
        EXPECT_EQ(messages, path + ": not an S-record file\n") << c.name;
    }
    std::string srec = fixture("p.s19", "S1052000AABB75\nS9031000EC\n");
    std::string messages;
    EXPECT_FALSE(load(srec, image_format::intel_hex, messages));
    EXPECT_EQ(messages, srec + ": not an Intel HEX file\n");
    std::string hex = fixture("p.hex", ":0301000086418EA7\n:00000001FF\n");
    EXPECT_FALSE(load(hex, image_format::srec, messages));
    EXPECT_EQ(messages, hex + ": not an S-record file\n");
}

// A malformed record after good ones is an error at its line: the image
// would have a hole.
TEST_F(Loaders, MalformedRecordAfterGoodOnesIsAnErrorAtItsLine) {
    // The second record announces two bytes but ends after one, without a checksum. The S-record
    // below announces 255 bytes and holds one.
    std::string hex = fixture("p.hex", ":01200000AA35\n:0201000086\n:00000001FF\n");
    std::string messages;
    EXPECT_FALSE(load(hex, image_format::intel_hex, messages));
    EXPECT_EQ(messages, hex + ":2: malformed Intel HEX record\n");

    std::string srec = fixture("p.s19", "S1052000AABB75\nS1FF00\n");
    EXPECT_FALSE(load(srec, image_format::srec, messages));
    EXPECT_EQ(messages, srec + ":2: malformed S-record\n");
}

TEST_F(Loaders, UnopenableFilesNameTheFile) {
    std::string missing = dir + "/missing.hex";
    std::string messages;
    EXPECT_FALSE(load(missing, image_format::intel_hex, messages));
    EXPECT_EQ(messages, missing + ": No such file or directory\n");
    // On Linux a directory can be opened for reading and fails only when it is read, so this goes
    // beyond a file that cannot be opened.
    EXPECT_FALSE(load(dir, image_format::srec, messages));
    EXPECT_EQ(messages, dir + ": Is a directory\n");
}

using LoadersDeathTest = Loaders;

// The board's start-up loaders end the process with status 1 on a file
// they cannot use.
TEST_F(LoadersDeathTest, BoardLoadersExitWithStatusOne) {
    std::string text = fixture("t.txt", "hello\n");
    // The exit happens in a child process, so the test itself goes on to the second loader. The
    // anchors make the pattern cover all of standard error, which rules out further messages.
    EXPECT_EXIT(machine.load_intelhex(text.c_str()), testing::ExitedWithCode(1),
                "^" + text + ": not an Intel HEX file\n$");
    EXPECT_EXIT(machine.load_srec(text.c_str()), testing::ExitedWithCode(1),
                "^" + text + ": not an S-record file\n$");
}

} // namespace
