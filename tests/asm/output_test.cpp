// The output writers, checked by decoding their records with the formats'
// own rules: every record's checksum, length and address, and the start
// address in the end record.
#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "asm/output.h"
#include "asm/output_files.h"
#include "tests/asm/assemble.h"

namespace {

// Turns the writers' text back into bytes and compares them with what went in. The decoders use
// hex_byte, which reads two hex digits at a given position, to rebuild an Image from the records;
// memory_of builds the expected map straight from the segments, so the way data is split into
// records does not affect the comparison. Binary images and dependency rules are compared as whole
// strings, and the AsmFileOutput tests work on real names in a scratch folder.
uint8_t hex_byte(const std::string& text, size_t at) {
    return static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16));
}

struct Image {
    std::map<uint16_t, uint8_t> memory;
    // -1 lies outside the 16-bit range and means that no end record has been decoded yet; the
    // decoders use it to catch records after the end.
    int start = -1;
    std::string header;
};

// Decodes Intel HEX, failing the test on any malformed record.
Image decode_intel_hex(const std::string& text) {
    Image image;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(image.start, -1) << "record after the end record";
        size_t count = line.size() > 3 ? hex_byte(line, 1) : 0;
        // 11 is the colon, two digits of count, four of address, two of type and two of checksum;
        // with three data bytes a line has 17 characters. Checking this first keeps the reads
        // below inside the line.
        if (line[0] != ':' || line.size() != 11 + 2 * count) {
            ADD_FAILURE() << "malformed record " << line;
            break;
        }
        EXPECT_LE(count, 16u) << line;
        unsigned sum = 0;
        // The checksum byte is part of the sum: 00+12+34+01+B9 is $100, whose low byte is 0.
        for (size_t at = 1; at < line.size(); at += 2)
            sum += hex_byte(line, at);
        EXPECT_EQ(sum & 0xFF, 0u) << "checksum of " << line;
        uint16_t address = static_cast<uint16_t>(hex_byte(line, 3) << 8 | hex_byte(line, 5));
        uint8_t type = hex_byte(line, 7);
        if (type == 0x01) {
            EXPECT_EQ(count, 0u);
            image.start = address;
        } else {
            EXPECT_EQ(type, 0x00) << line;
            for (size_t i = 0; i < count; i++)
                image.memory[static_cast<uint16_t>(address + i)] = hex_byte(line, 9 + 2 * i);
        }
    }
    return image;
}

Image decode_s_records(const std::string& text) {
    Image image;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(image.start, -1) << "record after S9";
        size_t count = line.size() > 4 ? hex_byte(line, 2) : 0;
        // The count covers address, data and checksum, so it is at least 3; a smaller one would
        // make the unsigned count - 3 below wrap round.
        if (line[0] != 'S' || count < 3 || line.size() != 4 + 2 * count) {
            ADD_FAILURE() << "malformed record " << line;
            break;
        }
        unsigned sum = 0;
        // Starts at the count, leaving out S and the type digit; with the checksum included the
        // low byte is $FF, as in 03+00+00+FC.
        for (size_t at = 2; at < line.size(); at += 2)
            sum += hex_byte(line, at);
        EXPECT_EQ(sum & 0xFF, 0xFFu) << "checksum of " << line;
        uint16_t address = static_cast<uint16_t>(hex_byte(line, 4) << 8 | hex_byte(line, 6));
        size_t data = count - 3;
        if (line[1] == '0') {
            for (size_t i = 0; i < data; i++)
                image.header += static_cast<char>(hex_byte(line, 8 + 2 * i));
        } else if (line[1] == '1') {
            EXPECT_LE(data, 16u) << line;
            for (size_t i = 0; i < data; i++)
                image.memory[static_cast<uint16_t>(address + i)] = hex_byte(line, 8 + 2 * i);
        } else {
            EXPECT_EQ(line[1], '9') << line;
            EXPECT_EQ(data, 0u);
            image.start = address;
        }
    }
    return image;
}

// 37 bytes force a split with a short last record, the second segment ends exactly at $FFFF, and
// the third lies below both, so the segments are out of address order. The largest value, 36*7 =
// 252, still fits a byte.
std::vector<Segment> sample_segments() {
    Segment big{0x0100, {}};
    for (int i = 0; i < 37; i++)
        big.bytes.push_back(static_cast<uint8_t>(i * 7));
    return {big, {0xFFFE, {0xAB, 0xCD}}, {0x0000, {0x01}}};
}

std::map<uint16_t, uint8_t> memory_of(const std::vector<Segment>& segments) {
    std::map<uint16_t, uint8_t> memory;
    for (const Segment& segment : segments)
        for (size_t i = 0; i < segment.bytes.size(); i++)
            memory[static_cast<uint16_t>(segment.address + i)] = segment.bytes[i];
    return memory;
}

TEST(AsmOutput, IntelHex) {
    std::string text = intel_hex(sample_segments(), 0x1234);
    Image image = decode_intel_hex(text);
    EXPECT_EQ(image.memory, memory_of(sample_segments()));
    EXPECT_EQ(image.start, 0x1234);
    // 37 bytes: records of 16, 16 and 5; then the others and the end record.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_TRUE(text.ends_with("\n:00123401B9\n")) << text; // 00+12+34+01 = $47; $100-$47
    EXPECT_EQ(intel_hex({}, 0), ":00000001FF\n");
}

TEST(AsmOutput, SRecords) {
    std::string text = s_records(sample_segments(), 0x0100, "prog.s19");
    Image image = decode_s_records(text);
    EXPECT_EQ(image.header, "prog.s19");
    EXPECT_EQ(image.memory, memory_of(sample_segments()));
    EXPECT_EQ(image.start, 0x0100);
    EXPECT_TRUE(text.starts_with("S00B0000")) << text;
    EXPECT_EQ(s_records({}, 0, ""), "S0030000FC\nS9030000FC\n");
}

TEST(AsmOutput, BinaryImageFillsGapsWithZeros) {
    // The image starts at the lowest address, $10, though the segments come out of order: $12
    // fills part of the gap and only $13 and $14 stay zero. The explicit length 6 keeps the zero
    // bytes in the expected string.
    EXPECT_EQ(binary_image({{0x10, {1, 2}}, {0x15, {3}}, {0x12, {4}}}),
              std::string("\x01\x02\x04\x00\x00\x03", 6));
    EXPECT_EQ(binary_image({}), "");
    // This segment ends at $10000, one past what 16 bits hold, and its one byte must still come
    // out.
    EXPECT_EQ(binary_image({{0xFFFF, {9}}}), "\x09");
}

TEST(AsmOutput, AssemblyStartAddressReachesTheEndRecords) {
    Assembly assembly = Assembler().assemble(" ORG $2000\nGO NOP\n END GO");
    ASSERT_TRUE(assembly.ok());
    EXPECT_EQ(decode_intel_hex(render(assembly, OutputFormat::IntelHex, "a", "a").data).start,
              0x2000);
    EXPECT_EQ(decode_s_records(render(assembly, OutputFormat::SRecords, "a", "a").data).start,
              0x2000);
}

TEST(AsmOutput, DependencyRule) {
    EXPECT_EQ(dependency_rule("out dir/a.hex", {"/src/a.asm", "/my $lib/b#.inc"}),
              "out\\ dir/a.hex: /src/a.asm /my\\ $$lib/b\\#.inc\n");
}

class AsmFileOutput : public ::testing::Test {
protected:
    // Declared before folder_, which is initialised from it; members are built in order of
    // declaration.
    scratch_directory scratch{"tavo-asm-output-"};
    std::string folder_ = scratch.path();
    std::vector<std::string> entries() {
        std::vector<std::string> names;
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        closedir(dir);
        return names;
    }
};

TEST_F(AsmFileOutput, WritesAtomicallyWithTheUmasksMode) {
    std::string path = folder_ + "/out.bin", problem;
    // The umask belongs to the whole process, so it is set to a known value and put back after the
    // write; 0666 without 022 gives the 0644 expected below.
    mode_t old_mask = umask(022);
    ASSERT_TRUE(write_outputs({{"output", path, std::string("\x00\x01\xFF", 3)}}, problem))
        << problem;
    umask(old_mask);
    std::ifstream file(path, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(contents, std::string("\x00\x01\xFF", 3));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"out.bin"})) << "no temporary file left";
    ASSERT_TRUE(write_outputs({{"output", path, "new"}}, problem));
    EXPECT_EQ(entries().size(), 1u);
}

// One output that cannot be written: none is, and no temporary file stays.
TEST_F(AsmFileOutput, FailureLeavesNothing) {
    std::string problem;
    std::string missing = folder_ + "/missing/out.bin";
    // a.bin could be written and comes first in the list, yet it must not appear, because the
    // listing fails.
    EXPECT_FALSE(
        write_outputs({{"output", folder_ + "/a.bin", "a"}, {"listing", missing, "x"}}, problem));
    EXPECT_EQ(problem, "cannot write " + missing + ": No such file or directory");
    EXPECT_TRUE(entries().empty());
}

TEST_F(AsmFileOutput, SameFile) {
    std::string a = folder_ + "/a.hex";
    // No file exists at this point, so the two spellings must be matched by name and folder alone.
    EXPECT_TRUE(same_file(a, folder_ + "/./a.hex")) << "a name not taken yet";
    std::ofstream(a) << "x";
    ASSERT_EQ(symlink(a.c_str(), (folder_ + "/link").c_str()), 0);
    EXPECT_TRUE(same_file(a, folder_ + "/link"));
    EXPECT_FALSE(same_file(a, folder_ + "/b.hex"));
    EXPECT_FALSE(same_file("-", "-")) << "standard output may take both";
}

} // namespace
