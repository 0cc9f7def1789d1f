// The path table and the services that work on names.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os9/io/fdes.h"
#include "tests/os9/io/io_fixture.h"

namespace {

using namespace std::string_literals;

using IoPathTable = io_test;

// Slots 0 to 2 are already in use when a test starts, so the first open gets 3. With 3 and 5 still
// open, closing 4 leaves a gap, and the next open must fill that gap instead of going on to 6.
TEST_F(IoPathTable, OpensIntoTheLowestFreeSlot) {
    write_host_file(work + "/f", "f");
    EXPECT_EQ(open_ok("f", 1), 3);
    EXPECT_EQ(open_ok("f", 1), 4);
    EXPECT_EQ(open_ok("f", 1), 5);
    EXPECT_EQ(close(4), 0);
    // A null entry is what marks a slot as free, so close has to clear it before the number can be
    // handed out again.
    EXPECT_EQ(m->paths[4], nullptr);
    EXPECT_EQ(open_ok("f", 1), 4);
}

// The table holds sixteen paths, 0 to 15. The loop takes 3 to 15, after which both create and dup
// must answer 200.
TEST_F(IoPathTable, AFullTableOpensNothing) {
    write_host_file(work + "/f", "f");
    for (int slot = 3; slot < 16; slot++)
        EXPECT_EQ(open_ok("f", 1), slot);
    EXPECT_EQ(create("new", 2), 200);
    // A comes back as 16, one past the last slot.
    EXPECT_EQ(m->a, 16);
    EXPECT_EQ(m->x, name_area) << "a failed create leaves X where it was";
    // The free slot has to be found before the host is touched; otherwise a refused create would
    // leave an empty file behind.
    EXPECT_FALSE(host_exists(work + "/new"));
    EXPECT_EQ(dup(1), 200);
}

// Both slots hold the same descriptor pointer, and refs counts the slots that point to it. It goes
// from 2 after the dup to 1 after the first close; the stream is closed with the last one. The
// file position is shared as well, so "cd" lands behind "ab".
TEST_F(IoPathTable, DupSharesTheDescriptorUntilItsLastClose) {
    EXPECT_EQ(create("shared", 2), 0);
    int path = m->a;
    EXPECT_EQ(dup(path), 0);
    int copy = m->a;
    EXPECT_EQ(copy, path + 1);
    EXPECT_EQ(m->paths[copy], m->paths[path]);
    EXPECT_EQ(m->paths[copy]->refs, 2);
    EXPECT_EQ(write(path, "ab"), 0);
    EXPECT_EQ(close(path), 0);
    EXPECT_EQ(m->paths[copy]->refs, 1);
    EXPECT_EQ(write(copy, "cd"), 0) << "the stream outlives the first close";
    EXPECT_EQ(close(copy), 0);
    EXPECT_EQ(read_host_file(work + "/shared"), "abcd");

    // Both earlier slots are free again, so the copy of path 1 takes slot 3. Closing it only drops
    // one use of the shared descriptor.
    EXPECT_EQ(dup(1), 0);
    EXPECT_EQ(m->a, 3);
    EXPECT_EQ(m->paths[3], m->paths[1]);
    EXPECT_EQ(close(3), 0);
}

// The host's standard input is closed with its last use, but its number
// stays taken, so that no host file opened later becomes standard input.
TEST_F(IoPathTable, DupTakesAFreeSlotBelowItsPathAndClosingPathZeroClosesStdin) {
    // Losing standard input cannot be undone for the test program, so this runs in a child
    // process.
    EXPECT_TRUE(in_child([&] {
        char byte;
        if (close(0) != 0 || ::read(0, &byte, 1) != -1 || errno != EBADF) return false;
        // The host's dup returns the lowest free number. A result above 2 therefore shows that 0
        // is still occupied, although reading from it has just failed with EBADF.
        int copy = ::dup(2);
        bool kept = copy > 2;
        ::close(copy);
        // The OS-9 slot is free even though the host number is not: dup(2) puts its copy in slot
        // 0, below the path it copies.
        return kept && dup(2) == 0 && m->a == 0 && m->paths[0] == m->paths[2];
    }));
}

// 7 and 15 are empty slots inside the table, while 16 and 255 lie beyond its end. Each service
// must check the range before it looks at the slot.
TEST_F(IoPathTable, PathNumbersThatAreNotOpenGive201) {
    const std::function<void()> services[] = {
        [&] { m->i_dup(); },    [&] { m->i_seek(); },   [&] { m->i_read(); },
        [&] { m->i_write(); },  [&] { m->i_readln(); }, [&] { m->i_writln(); },
        [&] { m->i_getstt(); }, [&] { m->i_setstt(); }, [&] { m->i_close(); },
    };
    for (int path : {7, 15, 16, 255}) {
        for (const auto& service : services) {
            // The registers are loaded afresh for each call, because a failing service leaves its
            // error code in B, and B is also where getstt and setstt take their function code.
            m->a = static_cast<uint8_t>(path);
            m->x = buffer_area;
            m->y = 1;
            m->b = 0;
            EXPECT_EQ(call(service), 201) << path;
        }
    }
}

TEST_F(IoPathTable, NamesWithoutADeviceGive221AndNamesTooLongGive215) {
    // A holds 1 before the call and must still hold 1 after it: a failed open hands out no path
    // number.
    m->a = 1;
    EXPECT_EQ(open("/nosuchtopdir/x", 1), 221);
    EXPECT_EQ(m->a, 1);
    EXPECT_EQ(m->x, name_area) << "a failed open leaves X where it was";
    EXPECT_EQ(make_dir("/nosuchtopdir/x"), 221);
    EXPECT_EQ(delete_name("/nosuchtopdir/x"), 221);
    EXPECT_EQ(change_dir("/nosuchtopdir/x"), 221);

    // The name is 604 characters long and begins with a device that exists, so the length alone
    // causes the error, not a missing driver.
    std::string too_long = "/dd/" + std::string(600, 'n');
    EXPECT_EQ(open(too_long, 1), 215);
    EXPECT_EQ(m->x, name_area);
    EXPECT_EQ(create(too_long, 2), 215);
    EXPECT_EQ(make_dir(too_long), 215);
    EXPECT_EQ(delete_name(too_long), 215);
    EXPECT_EQ(change_dir(too_long), 215);
    put_name(too_long);
    EXPECT_EQ(call([&] { m->i_deletx(); }), 215);
}

// Memory ends at 0xFFFF. A transfer that would run past it is cut short and still succeeds, with Y
// giving the count really moved.
TEST_F(IoPathTable, TransfersStopAtTheEndOfTheImage) {
    EXPECT_EQ(create("edge", 3), 0);
    int path = m->a;
    put_bytes(0xFFF0, "0123456789abcdef");
    // A guard byte at address 0, checked at the end, shows whether any read carried on from 0xFFFF
    // to the start.
    m->memory[0] = 'Z';
    m->a = static_cast<uint8_t>(path);
    m->x = 0xFFF0;
    // Y asks for 256 bytes, but from 0xFFF0 only 0x10000 - 0xFFF0 = 16 are left.
    m->y = 0x100;
    EXPECT_EQ(call([&] { m->i_write(); }), 0);
    EXPECT_EQ(m->y, 16);
    // Two bytes remain from here, "ef", with no CR among them, so the line ends at the memory
    // limit. The file then holds 16 + 2 = 18 bytes.
    m->x = 0xFFFE;
    m->y = 10;
    EXPECT_EQ(call([&] { m->i_writln(); }), 0);
    EXPECT_EQ(m->y, 2);
    EXPECT_EQ(close(path), 0);
    EXPECT_EQ(read_host_file(work + "/edge"), "0123456789abcdefef");

    path = open_ok("edge", 1);
    m->a = static_cast<uint8_t>(path);
    // Three bytes fit from 0xFFFD, which moves the file position to 3. The readln that follows has
    // room for one byte and gets the '3' found there.
    m->x = 0xFFFD;
    m->y = 10;
    EXPECT_EQ(call([&] { m->i_read(); }), 0);
    EXPECT_EQ(m->y, 3);
    EXPECT_EQ(bytes_at(0xFFFD, 3), "012");
    m->x = 0xFFFF;
    m->y = 10;
    EXPECT_EQ(call([&] { m->i_readln(); }), 0);
    EXPECT_EQ(m->y, 1);
    EXPECT_EQ(m->memory[0xFFFF], '3');
    EXPECT_EQ(m->memory[0], 'Z') << "nothing wrapped to the start of the image";
}

TEST_F(IoPathTable, TracesTheServicesByLevel) {
    write_host_file(work + "/f", "ab\r");
    m->set_trace(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(open("f", 1), 0);
    EXPECT_EQ(read(3, 1), 0); // level 2 only
    EXPECT_EQ(dup(3), 0);
    // The first byte has been read, so position 1 is where the shared stream already stands; the
    // level 2 part below goes on from there with "b\r".
    EXPECT_EQ(seek(4, 1), 0); // shared with path 3
    EXPECT_EQ(getstt(4, 6), 0);
    EXPECT_EQ(close(4), 0);
    // The whole text is compared, so the read at level 1 must have printed nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "'os9::i_open: " + work +
                                                          "/f (open) mode 001= 3\n" +
                                                          "'os9::i_dup: 3 => 4\n"
                                                          "'os9::i_seek: FD=4 pos=00000001\n"
                                                          "'os9::i_getstt: FD=4 opcode 6\n"
                                                          "'os9::i_close: FD=4\n");

    m->set_trace(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(readln(3, 80), 0);
    EXPECT_EQ(readln(3, 80), 211);
    EXPECT_EQ(write(1, ""), 0);
    // The position is the buffer address in hexadecimal and the length is decimal. The write of no
    // bytes still shows what the buffer holds, here the "b\r" of the last good readln. The s
    // suffix keeps the NUL in the expected text, which would otherwise end there.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "'os9::i_readln: FD=3 pos=2000 len=80 ret = 2\n"
              "'os9::i_readln: FD=3 pos=2000 len=80 error = 211\n"
              "'os9::i_write: FD=1 y=0 x=2000 b\r\0...\n"s);
}

using IoNames = io_test;

TEST_F(IoNames, MakesDirectoriesOnlyWhereNoneIs) {
    EXPECT_EQ(make_dir("newdir"), 0);
    // X moves past the name that was used, six characters here.
    EXPECT_EQ(m->x, name_area + 6);
    struct stat info;
    EXPECT_TRUE(stat((work + "/newdir").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_EQ(make_dir("newdir"), 218);
    // A missing parent gives the same code as a directory that already exists; parents are not
    // created on the way.
    EXPECT_EQ(make_dir("missing/sub"), 218);
    // Names under /dd are found below the host directory in root.
    EXPECT_EQ(make_dir("/dd/CMDS/sub"), 0);
    EXPECT_TRUE(host_exists(root + "/CMDS/sub"));
    EXPECT_EQ(make_dir("/term/x"), 203);
    EXPECT_EQ(make_dir("/pipe/x"), 203);
}

TEST_F(IoNames, DeleteReportsWhyAFileStays) {
    write_host_file(work + "/gone", "x");
    EXPECT_EQ(delete_name("gone"), 0);
    EXPECT_EQ(m->x, name_area + 4);
    EXPECT_FALSE(host_exists(work + "/gone"));
    EXPECT_EQ(delete_name("gone"), 216);
    mkdir((work + "/adir").c_str(), 0755);
    EXPECT_EQ(delete_name("adir"), 214) << "a directory keeps its d attribute";
    EXPECT_EQ(delete_name("/term/x"), 203);
    EXPECT_EQ(delete_name("/pipe/x"), 203);

    // The file exists only in the execution directory, so the delete can succeed only if A chose
    // that directory.
    write_host_file(root + "/CMDS/tool", "x");
    put_name("tool");
    m->a = 4; // relative to the execution directory
    EXPECT_EQ(call([&] { m->i_deletx(); }), 0);
    EXPECT_FALSE(host_exists(root + "/CMDS/tool"));
    // The copy in CMDS is gone by now, so a delete that followed A would find nothing.
    write_host_file(work + "/tool", "x");
    put_name("tool");
    m->a = 4; // I$Delete always takes the data directory
    EXPECT_EQ(call([&] { m->i_delete(); }), 0);
    EXPECT_FALSE(host_exists(work + "/tool"));
}

// Removing a file needs write permission on its directory, which mode 0555 withholds whatever the
// mode of the file is.
TEST_F(IoNames, DeleteWithoutPermissionGives214) {
    mkdir((work + "/locked").c_str(), 0755);
    write_host_file(work + "/locked/file", "x");
    chmod((work + "/locked").c_str(), 0555);
    // A process that gives up root cannot get it back, hence the child. The group goes first,
    // since an ordinary user may no longer change it.
    EXPECT_TRUE(in_child([&] {
        // Root may remove anything: the check runs as an ordinary user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
        return delete_name("locked/file") == 214;
    }));
    EXPECT_TRUE(host_exists(work + "/locked/file"));
}

TEST_F(IoNames, ChangesTheDataDirectoryOnlyToADirectoryThatExists) {
    mkdir((work + "/sub").c_str(), 0755);
    mkdir((work + "/sub/deeper").c_str(), 0755);
    write_host_file(work + "/sub/deeper/file", "found");

    m->set_trace(1); // the change is a trace line
    testing::internal::CaptureStderr();
    // The host directory is "sub": names match without regard to case, and the stored path keeps
    // the spelling that was typed.
    EXPECT_EQ(change_dir("SUB"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Changing dir to " + work + "/SUB\n");
    EXPECT_EQ(m->x, name_area + 3);
    EXPECT_EQ(std::string(m->names.data_dir), work + "/SUB");
    testing::internal::CaptureStderr();
    EXPECT_EQ(change_dir("Deeper"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(m->names.data_dir), work + "/SUB/Deeper");
    int path = open_ok("FILE", 1);
    EXPECT_EQ(read(path, 10), 0);
    EXPECT_EQ(got(), "found");

    std::string before = m->names.data_dir;
    testing::internal::CaptureStderr();
    // The trace line comes before the check and X moves past the seven letters, yet the stored
    // directory must not change.
    EXPECT_EQ(change_dir("nowhere"), 216);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Changing dir to " + before + "/nowhere\n");
    EXPECT_EQ(m->x, name_area + 7);
    EXPECT_EQ(std::string(m->names.data_dir), before);
    testing::internal::CaptureStderr();
    EXPECT_EQ(change_dir("file"), 216) << "a file is no directory";
    EXPECT_EQ(change_dir("/term"), 203);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(m->names.data_dir), before);
}

TEST_F(IoNames, ChangeDirTakesRelativeNamesFromTheChosenDirectory) {
    mkdir((root + "/CMDS/tools").c_str(), 0755);
    testing::internal::CaptureStderr();
    // A copy of the text, since the field itself is overwritten by later changes.
    std::string data_dir = m->names.data_dir;
    EXPECT_EQ(change_dir("tools", 4), 0);
    EXPECT_STREQ(m->names.exec_dir, "/dd/CMDS/tools")
        << "the execute bit changes the execution directory";
    EXPECT_EQ(m->names.data_dir, data_dir);
    mkdir((root + "/CMDS/tools/more").c_str(), 0755);
    // "more" exists only below the execution directory, so with both bits set the name is looked
    // up there and the result goes to both fields.
    EXPECT_EQ(change_dir("more", 5), 0);
    EXPECT_STREQ(m->names.exec_dir, "/dd/CMDS/tools/more") << "read and execute: both change";
    EXPECT_STREQ(m->names.data_dir, "/dd/CMDS/tools/more");

    // No limit below the field's own: a data directory of over 255 characters.
    std::string deep = work;
    // Each level adds 101 characters with its slash, so three add 303 and pass 255 whatever the
    // length of work.
    std::string name(100, 'd');
    for (int level = 0; level < 3; level++) {
        deep += "/" + name;
        mkdir(deep.c_str(), 0755);
    }
    // The last change left the data directory at /dd/CMDS/tools/more, so it is put back by hand.
    strcpy(m->names.data_dir, work.c_str());
    for (int level = 0; level < 3; level++)
        EXPECT_EQ(change_dir(name), 0);
    EXPECT_EQ(std::string(m->names.data_dir), deep);
    testing::internal::GetCapturedStderr();
}

TEST_F(IoNames, ChangeDirStoresTheDirectoryWithItsDotsWorkedOut) {
    mkdir((root + "/CMDS/tools").c_str(), 0755);
    EXPECT_EQ(change_dir("/dd/CMDS"), 0);
    // Up and down many times: the stored path stays as short as the directory.
    for (int round = 0; round < 300; round++) {
        // Stored unresolved, each round would add "/tools/..", nine characters, or 2700 after 300
        // rounds. ASSERT stops at the first failure because every round starts from the last one's
        // result.
        ASSERT_EQ(change_dir("tools"), 0) << round;
        ASSERT_EQ(change_dir(".."), 0) << round;
    }
    EXPECT_STREQ(m->names.data_dir, "/dd/CMDS");
    // From /dd/CMDS this goes down to tools, back to /dd/CMDS and up once more to /dd.
    EXPECT_EQ(change_dir("./tools/../.."), 0);
    EXPECT_STREQ(m->names.data_dir, "/dd");
    EXPECT_EQ(change_dir(".."), 0) << "the top of a device is its own parent";
    EXPECT_STREQ(m->names.data_dir, "/dd");
}

} // namespace
