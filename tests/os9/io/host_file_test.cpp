// Host files under OS-9 names: resolution, access modes, transfers, status.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/os9/io/io_fixture.h"

namespace {

using IoHostFile = io_test;

// Matching ignores letter case at both levels of the path: cmds finds CMDS and SHELL finds shell.
// If either the directory or the last component finds no match, the open fails with 216.
TEST_F(IoHostFile, OpensWhateverTheLetterCaseAndRewritesToTheHostsCase) {
    write_host_file(root + "/CMDS/shell", "module");
    int path = open_ok("/dd/cmds/SHELL", 1);
    // "/dd/cmds/SHELL" has 14 characters, so X stops on the CR that put_name stored right after
    // them.
    EXPECT_EQ(m->x, name_area + 14) << "X past the name";
    EXPECT_EQ(read(path, 10), 0);
    EXPECT_EQ(got(), "module");

    EXPECT_EQ(open("/dd/CMDS/missing", 1), 216);
    EXPECT_EQ(open("/dd/NOPE/shell", 1), 216);
    EXPECT_EQ(open("/dd//CMDS/shell", 1), 216) << "an empty component matches nothing";
}

TEST_F(IoHostFile, OpensRelativeNamesInTheDataDirectoryAndTheExecutionDirectory) {
    write_host_file(work + "/Notes.txt", "data");
    write_host_file(root + "/CMDS/tool", "code");
    int data = open_ok("notes.TXT", 1);
    EXPECT_EQ(read(data, 10), 0);
    EXPECT_EQ(got(), "data");
    // Adding 4 to the mode moves the search from the data directory to the execution directory, so
    // TOOL is found as CMDS/tool under the root even though the process sits in work.
    int exec = open_ok("TOOL", 1 | 4);
    EXPECT_EQ(read(exec, 10), 0);
    EXPECT_EQ(got(), "code");
}

TEST_F(IoHostFile, CreateMakesANewFileInTheGivenCaseAndNeverReplacesOne) {
    EXPECT_EQ(create("NewFile", 2), 0);
    EXPECT_EQ(write(m->a, "abc"), 0);
    EXPECT_EQ(close(m->a), 0);
    EXPECT_EQ(read_host_file(work + "/NewFile"), "abc");

    write_host_file(work + "/newfile2", "precious");
    // An existing name is refused with 218 in each of the three modes, read-only included, and in
    // either spelling. Mode 1 gets its own answer, 216, only when the name is still free, as the
    // "absent" case below shows.
    for (int mode : {1, 2, 3}) {
        EXPECT_EQ(create("NEWFILE2", mode), 218) << mode;
        EXPECT_EQ(create("newfile2", mode), 218) << mode;
    }
    EXPECT_EQ(read_host_file(work + "/newfile2"), "precious");
    EXPECT_FALSE(host_exists(work + "/NEWFILE2"));

    EXPECT_EQ(create("nodir/x", 2), 216);
    EXPECT_EQ(create("absent", 1), 216) << "read-only creation opens nothing";
    EXPECT_FALSE(host_exists(work + "/absent"));
}

TEST_F(IoHostFile, AccessModesDecideWhatAPathMayDoAndNeverEmptyAFile) {
    // Every mode reads; only 2 and 3 write, and neither empties the file.
    const bool writes[] = {false, false, true, true};
    for (int mode = 0; mode < 4; mode++) {
        // The file is written afresh for each mode. Otherwise mode 3 would start from the "Jello"
        // that mode 2 left behind.
        write_host_file(work + "/f", "hello");
        int path = open_ok("f", mode);
        EXPECT_EQ(read(path, 2), 0) << mode;
        EXPECT_EQ(got(), "he") << mode;
        // The read moved the position to 2. Without going back to 0 the "J" would land on the
        // third byte and give "heJlo".
        seek(path, 0);
        EXPECT_EQ(write(path, "J"), writes[mode] ? 0 : 245) << mode;
        // On a write Y returns the number of bytes taken, so a refused write brings it down from 1
        // to 0.
        EXPECT_EQ(m->y, writes[mode] ? 1 : 0) << mode;
        EXPECT_EQ(close(path), 0);
        EXPECT_EQ(read_host_file(work + "/f"), writes[mode] ? "Jello" : "hello") << mode;
    }

    EXPECT_EQ(create("g", 3), 0);
    int path = m->a;
    EXPECT_EQ(write(path, "update"), 0);
    seek(path, 0);
    EXPECT_EQ(read(path, 10), 0);
    EXPECT_EQ(got(), "update");
}

// A line read ends at the first of three things: a CR, which is delivered with the line, the
// requested count, or the end of the file. Error 211 comes only when no byte is left to deliver.
TEST_F(IoHostFile, ReadsLinesUpToCrAndBlocksToTheCount) {
    write_host_file(work + "/lines", "ab\rcd");
    int path = open_ok("lines", 1);
    EXPECT_EQ(readln(path, 10), 0);
    EXPECT_EQ(got(), "ab\r");
    EXPECT_EQ(readln(path, 10), 0);
    EXPECT_EQ(got(), "cd");
    EXPECT_EQ(readln(path, 10), 211);
    EXPECT_EQ(m->y, 10) << "Y unchanged on error";

    seek(path, 0);
    // A count of 2 cuts the line before its CR. The CR is not skipped, so the next readln returns
    // it as a line of one byte.
    EXPECT_EQ(readln(path, 2), 0);
    EXPECT_EQ(got(), "ab");
    EXPECT_EQ(readln(path, 2), 0);
    EXPECT_EQ(got(), "\r");

    // Block reads pay no attention to CR. From offset 1, three bytes are "b", CR and "c", which
    // leaves the position at 4 with only "d" to come.
    seek(path, 1);
    EXPECT_EQ(read(path, 3), 0);
    EXPECT_EQ(got(), "b\rc");
    EXPECT_EQ(read(path, 0), 0) << "a read of nothing is no error";
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(read(path, 10), 0);
    EXPECT_EQ(got(), "d");
    EXPECT_EQ(read(path, 10), 211);

    write_host_file(work + "/unix", "one\ntwo\n");
    int unix_text = open_ok("unix", 1);
    EXPECT_EQ(readln(unix_text, 5), 0);
    EXPECT_EQ(got(), "one\nt") << "LF neither translated nor a line end";
}

TEST_F(IoHostFile, WritesLinesUpToTheirCrAndSeeksPastTheEnd) {
    EXPECT_EQ(create("out", 2), 0);
    int path = m->a;
    // writln stops after the first CR: of the 7 bytes offered, 3 are written and "MORE" is
    // dropped. Text without a CR is written whole, as the next call shows.
    EXPECT_EQ(writln(path, "OK\rMORE"), 0);
    EXPECT_EQ(m->y, 3);
    EXPECT_EQ(writln(path, "no end"), 0);
    EXPECT_EQ(m->y, 6);
    EXPECT_EQ(write(path, ""), 0);
    EXPECT_EQ(m->y, 0);
    // The file holds 3 + 6 = 9 bytes here, so writing at 12 leaves offsets 9 to 11 to be filled
    // with zeros. The expected string needs its explicit length of 13 because of those zeros.
    EXPECT_EQ(seek(path, 12), 0);
    EXPECT_EQ(write(path, "Z"), 0);
    EXPECT_EQ(close(path), 0);
    EXPECT_EQ(read_host_file(work + "/out"), std::string("OK\rno end\0\0\0Z", 13));
}

TEST_F(IoHostFile, RefusedBytesAreReportedByWriteAndWritln) {
    write_host_file(work + "/ro", "keep");
    int path = open_ok("ro", 1);
    EXPECT_EQ(write(path, "xx"), 245);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(writln(path, "xx\r"), 245);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(close(path), 0);
    EXPECT_EQ(read_host_file(work + "/ro"), "keep");
}

TEST_F(IoHostFile, OptionAreaDescribesTheFileAndWhereItsEntryLies) {
    // mkdir's mode is reduced by the umask, so the permissions that the attribute bytes are
    // compared with are set explicitly.
    chmod(work.c_str(), 0755);
    write_host_file(work + "/b", "x");
    write_host_file(work + "/opt", "x");
    chmod((work + "/opt").c_str(), 0640);
    int path = open_ok("opt", 1);
    // Filling 40 bytes with 0xFF shows that the call writes 32 and no more.
    put_bytes(buffer_area, std::string(40, '\xff'));
    m->x = buffer_area;
    EXPECT_EQ(getstt(path, 0), 0);
    // The copy has to be taken now, because the directory read below goes to the same buffer.
    std::string area = bytes_at(buffer_area, 32);
    EXPECT_EQ(bytes_at(buffer_area + 32, 8), std::string(8, '\xff'));

    // The directory that holds the file lists it at PD.DCP, with the
    // file's PD.FD; the directory's own "." entry has PD.DFD.
    int dir = open_ok(".", 0x81);
    EXPECT_EQ(read(dir, 200), 0);
    std::string entries = got();
    ASSERT_EQ(entries.size(), 4u * 32);
    // Bytes 29 to 31 of a directory entry are compared with PD.FD and PD.DFD. Entry 3 is "opt", so
    // its offset is 3 * 32 = 0x60. With mode 0640 others have no access, so the public read bit
    // comes from the group's permission.
    std::string expected(32, '\0');
    expected[0] = 1;
    expected[3] = '\x80';
    expected[19] = 0x01 | 0x02 | 0x08; // owner read and write, public read
    expected.replace(20, 3, entries.substr(3 * 32 + 29, 3));
    expected.replace(23, 3, entries.substr(32 + 29, 3));
    expected.replace(26, 4, std::string("\0\0\0\x60", 4)); // the fourth entry
    EXPECT_EQ(area, expected);
    // The last character of a listed name has bit 7 set: "t" is 0x74 and becomes 0xF4.
    EXPECT_EQ(entries.substr(3 * 32, 4), "op\xf4" + std::string(1, '\0'));

    m->x = buffer_area;
    EXPECT_EQ(getstt(dir, 0), 0);
    EXPECT_EQ(m->memory[buffer_area + 19], 0x80 | 0x07 | 0x08 | 0x20) << "directory, 0755";
    EXPECT_EQ(bytes_at(buffer_area + 20, 3), entries.substr(32 + 29, 3)) << "its own \".\"";
    EXPECT_EQ(bytes_at(buffer_area + 23, 3), entries.substr(29, 3)) << "its \"..\"";

    // The attribute byte at offset 19 lands at 0xFFF8 + 19 = 0x1000B, which in 16 bits is 0x000B.
    m->x = 0xFFF8; // the area wraps to the start of the image
    EXPECT_EQ(getstt(path, 0), 0);
    EXPECT_EQ(m->memory[0xFFF8], 1);
    EXPECT_EQ(m->memory[0x000B], expected[19]);
}

TEST_F(IoHostFile, ReportsSizePositionEndOfFileAndDeviceName) {
    write_host_file(work + "/big", std::string(70000, 'b'));
    int path = open_ok("big", 1);
    EXPECT_EQ(getstt(path, 2), 0);
    // Sizes and positions are split over X (high word) and U (low word): 70000 = 1 * 65536 + 4464.
    EXPECT_EQ(m->x, 1);
    EXPECT_EQ(m->u, 4464);

    EXPECT_EQ(getstt(path, 6), 0) << "no end of file before a read reaches it";
    EXPECT_EQ(m->b, 0);
    EXPECT_EQ(read(path, 5), 0);
    EXPECT_EQ(getstt(path, 5), 0);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->u, 5);
    seek(path, 69999);
    EXPECT_EQ(read(path, 10), 0);
    EXPECT_EQ(getstt(path, 6), 211);

    write_host_file(root + "/empty", "");
    int empty = open_ok("/dd/empty", 1);
    EXPECT_EQ(getstt(empty, 6), 0);
    m->x = buffer_area;
    put_bytes(buffer_area, "#####");
    EXPECT_EQ(getstt(empty, 14), 0);
    // The device name is stored with a closing zero, 4 bytes in all, and the fifth "#" stays
    // untouched.
    EXPECT_EQ(bytes_at(buffer_area, 5), std::string("/dd\0#", 5));

    for (int code : {1, 3, 0x26, 255})
        EXPECT_EQ(getstt(path, code), 208) << code;
}

TEST_F(IoHostFile, SetsTheSizeAndAcceptsTheAttributeRequests) {
    write_host_file(work + "/cut", std::string(300, 'c'));
    int path = open_ok("cut", 3);
    // The new size goes in X and U. They must be set after open_ok, since opening a name uses X
    // itself.
    m->x = 0;
    m->u = 100;
    EXPECT_EQ(setstt(path, 2), 0);
    EXPECT_EQ(read_host_file(work + "/cut"), std::string(100, 'c'));

    EXPECT_EQ(create("buffered", 2), 0);
    int fresh = m->a;
    EXPECT_EQ(write(fresh, std::string(200, 'w')), 0);
    m->x = 0;
    m->u = 100;
    EXPECT_EQ(setstt(fresh, 2), 0);
    EXPECT_EQ(close(fresh), 0);
    EXPECT_EQ(read_host_file(work + "/buffered"), std::string(100, 'w'))
        << "bytes written before the cut do not come back after it";

    int read_only = open_ok("cut", 1);
    m->x = 0;
    m->u = 10;
    EXPECT_EQ(setstt(read_only, 2), 245);
    EXPECT_EQ(read_host_file(work + "/cut").size(), 100u);

    EXPECT_EQ(setstt(path, 15), 0);
    EXPECT_EQ(setstt(path, 28), 0);
    for (int code : {0, 5, 14})
        EXPECT_EQ(setstt(path, code), 208) << code;
}

// The OS-9 name has only 34 characters and converts without trouble; it is the root of over 1000
// characters that makes the host path too long. A new machine is needed because the root is taken
// from OSNINEDIR during construction.
TEST_F(IoHostFile, RefusesHostPathsThatDoNotFitInsteadOfCuttingThem) {
    release_machine(m);
    std::string long_root = root + "/" + std::string(1000, 'r');
    setenv("OSNINEDIR", long_root.c_str(), 1);
    m = new os9();
    EXPECT_EQ(open("/dd/" + std::string(30, 'f'), 1), 215);
    EXPECT_EQ(create("/dd/" + std::string(30, 'f'), 2), 215);
    EXPECT_EQ(make_dir("/dd/" + std::string(30, 'f')), 215);
    EXPECT_EQ(delete_name("/dd/" + std::string(30, 'f')), 215);
    // Whatever change_dir prints is caught and dropped; only its error code is checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(change_dir("/dd/" + std::string(30, 'f')), 215);
    testing::internal::GetCapturedStderr();
}

} // namespace
