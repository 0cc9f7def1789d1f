#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/frame/test_machine.h"

namespace {

class Loaders : public testing::Test {
protected:
    std::string dir;
    MotorolaMachine machine;

    void SetUp() override {
        char pattern[] = "/tmp/tavo-loaders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    std::string fixture(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST(HexDigits, PairsConvertWithoutValidation) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"3f", 0x3F}, {"A0", 0xA0}, {"G1", 0x00}, {"1G", 0x01}};
    for (const Case& c : cases) {
        FILE* stream = fmemopen(const_cast<char*>(c.text), 2, "r");
        EXPECT_EQ(Tavo::read_hex_byte(stream), c.value) << c.text;
        fclose(stream);
    }
    char word[] = "12ab";
    FILE* stream = fmemopen(word, 4, "r");
    EXPECT_EQ(Tavo::read_hex_word(stream), 0x12AB);
    fclose(stream);
}

TEST_F(Loaders, SrecHeaderDataWrapAndStart) {
    machine.pc = 0x5555;
    std::string path = fixture("p.s19", "S00600004844521B\n"
                                        "S107FFFE01020304F1\n"
                                        "S5030001FB\n"
                                        "S9031000EC\n");
    testing::internal::CaptureStdout();
    machine.load_srec(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading: HDR\r\n");
    EXPECT_EQ(machine.memory[0xFFFE], 0x01);
    EXPECT_EQ(machine.memory[0xFFFF], 0x02);
    EXPECT_EQ(machine.memory[0x0000], 0x03);
    EXPECT_EQ(machine.memory[0x0001], 0x04);
    EXPECT_EQ(machine.pc, 0x1000);
    EXPECT_TRUE(machine.log.empty()) << "loaders store into the image, not through write";
}

TEST_F(Loaders, SrecWithoutEndRecordKeepsPc) {
    machine.pc = 0x4321;
    std::string path = fixture("p.s19", "S1052000AABB75\r\n");
    machine.load_srec(path.c_str());
    EXPECT_EQ(machine.memory[0x2000], 0xAA);
    EXPECT_EQ(machine.memory[0x2001], 0xBB);
    EXPECT_EQ(machine.pc, 0x4321);
}

TEST_F(Loaders, IntelHexLoadsTheSameWithLfAndCrLf) {
    const char* records[] = {":0301000086418EA7\n", ":00020000FE\n", ":00000001FF\n"};
    for (const char* line_end : {"\n", "\r\n"}) {
        std::string text;
        for (std::string record : records)
            text += record.substr(0, record.size() - 1) + line_end;
        MotorolaMachine m;
        m.pc = 0x7777;
        std::string path = fixture("p.hex", text);
        m.load_intelhex(path.c_str());
        EXPECT_EQ(m.memory[0x0100], 0x86) << "line end " << (line_end[0] == '\r' ? "CRLF" : "LF");
        EXPECT_EQ(m.memory[0x0101], 0x41);
        EXPECT_EQ(m.memory[0x0102], 0x8E);
        EXPECT_EQ(m.pc, 0x0000);
    }
}

TEST_F(Loaders, IntelHexEndRecordSetsStartAddress) {
    std::string path = fixture("p.hex", ":01FFFF0039C8\n:00010001FE\n");
    machine.load_intelhex(path.c_str());
    EXPECT_EQ(machine.memory[0xFFFF], 0x39);
    EXPECT_EQ(machine.pc, 0x0100);
}

TEST_F(Loaders, IntelHexSkipsExtendedAddressRecordsInStep) {
    std::string path = fixture("p.hex", ":020000040000FA\n"
                                        ":020000021000EC\n"
                                        ":0400000500001234B1\n"
                                        ":02300000CAFE06\n"
                                        ":00300001CF\n");
    machine.load_intelhex(path.c_str());
    EXPECT_EQ(machine.memory[0x3000], 0xCA);
    EXPECT_EQ(machine.memory[0x3001], 0xFE);
    EXPECT_EQ(machine.pc, 0x3000);
}

TEST_F(Loaders, IntelHexWithoutEndRecordKeepsPc) {
    machine.pc = 0xBEEF;
    std::string path = fixture("p.hex", ":01200000AA35\n");
    machine.load_intelhex(path.c_str());
    EXPECT_EQ(machine.memory[0x2000], 0xAA);
    EXPECT_EQ(machine.pc, 0xBEEF);
}

TEST_F(Loaders, TruncatedFilesEndQuietly) {
    std::string hex = fixture("t.hex", ":10010000");
    machine.load_intelhex(hex.c_str());
    std::string srec = fixture("t.s19", "S1FF00");
    machine.load_srec(srec.c_str());
    SUCCEED() << "both loaders stopped at the end of the file";
    EXPECT_EQ(machine.memory[0x0100], 0x00);
}

using LoadersDeathTest = Loaders;

TEST_F(LoadersDeathTest, UnopenableFileExitsWithStatusOne) {
    std::string missing = dir + "/missing.hex";
    EXPECT_EXIT(machine.load_intelhex(missing.c_str()), testing::ExitedWithCode(1),
                "^filename: No such file or directory\n$");
    EXPECT_EXIT(machine.load_srec(missing.c_str()), testing::ExitedWithCode(1),
                "^filename: No such file or directory\n$");
}

TEST_F(LoadersDeathTest, DirectoryIsRefusedLikeAnUnopenableFile) {
    EXPECT_EXIT(machine.load_intelhex(dir.c_str()), testing::ExitedWithCode(1),
                "^filename: Is a directory\n$");
    EXPECT_EXIT(machine.load_srec(dir.c_str()), testing::ExitedWithCode(1),
                "^filename: Is a directory\n$");
}

} // namespace
