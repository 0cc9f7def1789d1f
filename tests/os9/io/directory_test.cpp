// Host directories as OS-9 directory files: entries and sector numbers,
// directory writes that rename, file descriptors, deleting directories,
// and the dates that opens and SS.FD leave on host files.
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/os9/io/io_fixture.h"

namespace {

// Drives the OS-9 path calls against real host files and checks both sides: the bytes and
// registers a program would see, and what is left on the host. A directory reads as 32-byte
// entries, ".." at 0, "." at 32 and the first file at 64, and many positions below rest on that
// order. Calls share the registers and memory of one machine, so a test loads X, Y and U just
// before a call and copies results out before the next one. Helpers list directories and move
// descriptor sectors through a common buffer.
constexpr int dir_read = 0x81, dir_update = 0x83;
constexpr int ss_size = 2, ss_pos = 5, ss_eof = 6, ss_fd = 15, ss_fdinf = 0x20;

// The sector number is what ties an entry to its file. The defaulted comparison lets whole
// listings be compared, order included.
struct entry {
    std::string name;
    uint32_t sector;
    bool operator==(const entry&) const = default;
};

// The entries as a program decodes them: the name up to the character with
// bit 7 set, zeros after it, the sector number in the last three bytes.
std::vector<entry> decode(const std::string& bytes) {
    std::vector<entry> entries;
    // A trailing piece shorter than 32 bytes is dropped. In a whole entry, bytes 0 to 28 hold the
    // name and 29 to 31 the sector, so "sub" is stored as s, u, $E2 and 26 zeros.
    for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
        std::string name;
        size_t i = 0;
        for (; i < 29; i++) {
            name += static_cast<char>(bytes[at + i] & 0x7F);
            if (bytes[at + i] & 0x80) break;
        }
        // Without an end mark the loop runs out at 29 and this check fails.
        EXPECT_LT(i, 29u) << "a name ends with bit 7 set";
        for (size_t pad = i + 1; pad < 29; pad++)
            EXPECT_EQ(bytes[at + pad], 0) << name;
        // Going through an unsigned byte keeps values above $7F from being sign-extended and
        // spoiling the shifts: $01, $80, $02 gives $018002.
        auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[at + k]); };
        entries.push_back({name, static_cast<uint32_t>(byte(29) << 16 | byte(30) << 8 | byte(31))});
    }
    return entries;
}

void set_host_mtime(const std::string& path, time_t when) {
    // Access and modification time both get whole seconds, so a later comparison with st_mtime is
    // exact.
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

time_t host_mtime(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtime;
}

time_t local_time(int year, int month, int day, int hour, int minute) {
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return mktime(&local);
}

// Adds directory listings and descriptor transfers to the fixture. The descriptor helpers
// overwrite buffer_area and change X and Y, so anything still needed from there must be saved
// first.
class IoDirectory : public io_test {
protected:
    // Every entry of the directory, read through a fresh directory path.
    std::vector<entry> list(std::string_view name) {
        int path = open_ok(name, dir_read);
        std::string bytes;
        // 100 is no multiple of 32, so reads end in the middle of entries and the path must carry
        // its position across them. The loop ends at the first error, which must be 211, the end
        // of file.
        while (read(path, 100) == 0)
            bytes += got();
        EXPECT_EQ(m->b, 211);
        close(path);
        return decode(bytes);
    }
    uint32_t sector_of(std::string_view directory, const std::string& name) {
        for (const entry& e : list(directory))
            if (e.name == name) return e.sector;
        // The failure does not stop the test. The 0 returned is no entry's sector number, so
        // comparisons with a real one fail as well.
        ADD_FAILURE() << name << " not in " << directory;
        return 0;
    }
    // The descriptor sector of an open path, Y bytes of it.
    std::string fd_of(int path, int count = 256) {
        // The filler reaches past the 256 bytes of a full sector, so a caller can tell bytes the
        // call wrote from bytes it left alone.
        put_bytes(buffer_area, std::string(260, '\x55'));
        m->x = buffer_area;
        m->y = static_cast<uint16_t>(count);
        EXPECT_EQ(getstt(path, ss_fd), 0);
        return bytes_at(buffer_area, count);
    }
    int set_fd(int path, const std::string& bytes) {
        put_bytes(buffer_area, bytes);
        m->x = buffer_area;
        // The length of the string becomes Y, so a one-byte string offers just the attributes and
        // leaves the dates out.
        m->y = static_cast<uint16_t>(bytes.size());
        return setstt(path, ss_fd);
    }
    std::string fd_of_name(std::string_view name) {
        int path = open_ok(name, 1);
        std::string sector = fd_of(path);
        close(path);
        return sector;
    }
};

TEST_F(IoDirectory, ReadsAsEntriesOfDotDotDotThenTheOs9NamesInOrder) {
    for (const char* name :
         {"zebra", "Apple", "mid_9.txt", "has-dash", "-lead", "sp ace", ".profile"})
        write_host_file(work + "/" + name, "x");
    // 29 characters fill the name field exactly. With 30 the name cannot be stored, so that file
    // gets no entry.
    write_host_file(work + "/" + std::string(29, 'n'), "x");
    write_host_file(work + "/" + std::string(30, 'l'), "x");
    write_host_file(work + "/...", "x");
    mkdir((work + "/sub").c_str(), 0755);
    // A link whose target does not exist has no entry either, like the names with a leading dash,
    // with a space or made of dots alone.
    symlink("nowhere", (work + "/dangling").c_str());

    std::vector<entry> entries = list(".");
    std::vector<std::string> names;
    for (const entry& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"..", ".", ".profile", "Apple", "has-dash",
                                               "mid_9.txt", std::string(29, 'n'), "sub", "zebra"}));
    for (const entry& e : entries) {
        EXPECT_NE(e.sector, 0u) << e.name;
        EXPECT_LT(e.sector, 1u << 24);
    }
    EXPECT_NE(entries[1].sector, entries[0].sector) << "work is not the top of /tmp";

    // The same numbers in another path, another process and another name
    // for the same directory; "." of a directory is its entry in its parent.
    EXPECT_EQ(list(work), entries);
    std::vector<entry> sub = list("sub");
    EXPECT_EQ(sub.size(), 2u);
    // Index 0 is ".." and index 1 is ".", so the parent seen from sub must carry the number that
    // work gives itself.
    EXPECT_EQ(sub[0].sector, entries[1].sector);
    EXPECT_EQ(sub[1].sector, sector_of(".", "sub"));
    EXPECT_EQ(list("sub/..")[1].sector, entries[1].sector);
    // A number kept just in one process's memory, such as a running count, could differ in the
    // child.
    EXPECT_TRUE(in_child([&] { return list(".") == entries; }));
}

TEST_F(IoDirectory, ReadsLinesSeeksAndReportsSizeAndPosition) {
    write_host_file(work + "/one", "1");
    int path = open_ok(".", dir_read);
    EXPECT_EQ(getstt(path, ss_size), 0);
    // The size is split over two registers, high half in X and low half in U. Three entries, "..",
    // "." and "one", make 96 bytes.
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->u, 3 * 32);
    EXPECT_EQ(getstt(path, ss_eof), 0);
    // Byte 64 starts the third entry; the e of "one" carries bit 7 and so reads as $E5. Three
    // bytes on, the position is 67.
    seek(path, 64);
    EXPECT_EQ(read(path, 3), 0);
    EXPECT_EQ(got(), "on\xe5");
    EXPECT_EQ(getstt(path, ss_pos), 0);
    EXPECT_EQ(m->u, 67);
    seek(path, 32);
    EXPECT_EQ(readln(path, 100), 0);
    EXPECT_EQ(got()[0], '\xae') << "\".\" is a single dot with bit 7";
    // 96 is exactly the end. Reads there and far beyond it give the same error, while the seeks
    // themselves are not refused.
    seek(path, 96);
    EXPECT_EQ(getstt(path, ss_eof), 211);
    EXPECT_EQ(read(path, 10), 211);
    EXPECT_EQ(readln(path, 10), 211);
    seek(path, 1000);
    EXPECT_EQ(read(path, 10), 211);
}

TEST_F(IoDirectory, TheDirectoryBitMustMatchWhatTheNameIs) {
    write_host_file(work + "/file", "x");
    // None of these modes has bit 7 set, and "." is a directory, so the open fails whatever access
    // is asked for.
    for (int mode : {0, 1, 2, 3})
        EXPECT_EQ(open(".", mode), 214) << mode;
    EXPECT_EQ(open("file", dir_read), 214);
    EXPECT_EQ(create("newdir", 0x82), 203);
    EXPECT_FALSE(host_exists(work + "/newdir"));
    // A missing name gets its own error even with the directory bit set, not the one for a
    // mismatch.
    EXPECT_EQ(open("missing", dir_read), 216);
}

TEST_F(IoDirectory, DotDotStopsAtTheTopOfTheDevice) {
    mkdir((root + "/CMDS/deep").c_str(), 0755);
    std::vector<entry> top = list("/dd");
    EXPECT_EQ(top[0].sector, top[1].sector) << "at the top .. is .";
    EXPECT_EQ(list("/dd/..")[1].sector, top[1].sector);
    // Two steps up reach the top from deep; the other two must stay there instead of leaving the
    // device for the host directory above it.
    EXPECT_EQ(list("/dd/CMDS/deep/../../../..")[1].sector, top[1].sector);
    // /h0 and /dd lead to the same directory, so the parent of CMDS has one number under both.
    EXPECT_EQ(list("/h0/CMDS")[0].sector, top[1].sector);
    std::vector<entry> deep = list("/dd/CMDS/deep");
    EXPECT_EQ(deep[0].sector, sector_of("/dd", "CMDS"));
    // A host top-level directory is a device of its own.
    std::vector<entry> tmp = list("/tmp");
    EXPECT_EQ(tmp[0].sector, tmp[1].sector);
}

TEST_F(IoDirectory, ThreeOrMoreDotsGoUpOneDirectoryPerDotBeyondTheFirst) {
    mkdir((work + "/a").c_str(), 0755);
    mkdir((work + "/a/b").c_str(), 0755);
    write_host_file(work + "/top", "at the top");
    // Relative names start at the data directory, so moving it two levels down gives the dots
    // something to climb.
    strcpy(m->names.data_dir, (work + "/a/b").c_str());
    int path = open_ok(".../top", 1);
    EXPECT_EQ(read(path, 20), 0);
    EXPECT_EQ(got(), "at the top");
    // Three dots climb two levels, from a/b to work, and four climb three, to the directory that
    // holds work.
    EXPECT_EQ(list("...")[1].sector, list(work)[1].sector);
    EXPECT_EQ(list("....")[1].sector, list(base.path())[1].sector);
    EXPECT_EQ(list("..")[1].sector, list(work + "/a")[1].sector);
    EXPECT_EQ(list(".")[1].sector, list(work + "/a/b")[1].sector);

    char full[512];
    put_name("..../x");
    m->make_path(m->memory + name_area, full, 0);
    EXPECT_EQ(std::string(full), work + "/a/b/../../../x");
    // Dots inside a longer name, as in a...b, are left alone; just the component made of dots is
    // rewritten. The result is 17 characters long, but the name as given has 15, and that is the
    // count returned.
    put_name("/dd/a...b/.../c");
    EXPECT_EQ(m->make_path(m->memory + name_area, full, 0), 15) << "the count is of the source";
    EXPECT_EQ(std::string(full), "/dd/a...b/../../c");
}

TEST_F(IoDirectory, AnEntryWriteWithANewNameRenamesTheHostFile) {
    write_host_file(work + "/oldname", "contents");
    write_host_file(work + "/other", "other");
    int file = open_ok("oldname", 1);
    m->x = buffer_area;
    EXPECT_EQ(getstt(file, 0), 0);
    // Bytes 26 to 29 of the path options hold the place of the file's entry in its directory, high
    // byte first. A renamer gets its seek position from there.
    uint32_t position = static_cast<uint32_t>(
        m->memory[buffer_area + 26] << 24 | m->memory[buffer_area + 27] << 16 |
        m->memory[buffer_area + 28] << 8 | m->memory[buffer_area + 29]);
    close(file);

    // What a renamer writes: only the new name's bytes at the entry.
    int dir = open_ok(".", dir_update);
    seek(dir, position);
    // $CE is N with bit 7 set, so the name ends at four letters and the rest of the longer old
    // name need not be cleared.
    EXPECT_EQ(write(dir, "NEW\xce"), 0);
    EXPECT_EQ(m->y, 4);
    EXPECT_EQ(close(dir), 0);
    EXPECT_FALSE(host_exists(work + "/oldname"));
    EXPECT_EQ(read_host_file(work + "/NEWN"), "contents");
    EXPECT_EQ(read_host_file(work + "/other"), "other");

    // A change of letter case only is a rename too.
    dir = open_ok(".", dir_update);
    // NEWN sorts before other, so its entry is the first one after ".." and ".".
    seek(dir, 2 * 32);
    EXPECT_EQ(write(dir, "new\xee"), 0);
    close(dir);
    EXPECT_EQ(read_host_file(work + "/newn"), "contents");
    EXPECT_FALSE(host_exists(work + "/NEWN"));
}

TEST_F(IoDirectory, EntriesWrittenBackUnchangedOrReorderedChangeNothing) {
    for (const char* name : {"a", "b", "c"})
        write_host_file(work + "/" + name, name);
    int dir = open_ok(".", dir_update);
    EXPECT_EQ(read(dir, 5 * 32), 0);
    std::string bytes = got();
    seek(dir, 0);
    EXPECT_EQ(write(dir, bytes), 0);
    EXPECT_EQ(m->y, 5 * 32);
    // a, b and c lie at 64, 96 and 128; the pieces put c first and a last. Each name moves
    // together with its own sector number, so no file has a new name, although each place but b's
    // holds another entry.
    std::string reordered =
        bytes.substr(0, 64) + bytes.substr(128, 32) + bytes.substr(96, 32) + bytes.substr(64, 32);
    seek(dir, 0);
    EXPECT_EQ(write(dir, reordered), 0);
    // Reading back on the same path comes before the close, because a fresh path would list the
    // names in sorted order again.
    seek(dir, 0);
    EXPECT_EQ(read(dir, 5 * 32), 0);
    EXPECT_EQ(got(), reordered) << "the path reads what it wrote";
    close(dir);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(read_host_file(work + "/" + name), name);
    EXPECT_EQ(list(".").size(), 5u);
}

TEST_F(IoDirectory, EntryWritesThatWouldDeleteOrLinkAreRefused) {
    write_host_file(work + "/a", "a");
    write_host_file(work + "/b", "b");
    int dir = open_ok(".", dir_update);
    EXPECT_EQ(read(dir, 4 * 32), 0);
    std::string bytes = got();
    struct refused {
        const char* what;
        uint32_t position;
        std::string data;
        int code;
    };
    // The name of a with the sector number of b: accepting it would make a second name for b and
    // lose the entry of a.
    std::string other_sector = bytes.substr(64, 29) + bytes.substr(96 + 29, 3);
    // Entry a is at 64, b at 96, and the directory ends at 128. The last byte of each short name
    // has bit 7 set: $E2 is b and $C2 is B, so the last two rows would turn a into a name already
    // taken when case is ignored.
    const refused cases[] = {
        {"a zeroed entry", 64, std::string(32, '\0'), 214},
        {"another sector number", 64, other_sector, 214},
        {"a name without its bit-7 end", 64, std::string(29, 'x'), 214},
        {"a name that starts with a dash", 64, "-a\xe2", 214},
        {"only dots", 64, "..\xae", 214},
        {"renaming ..", 0, "up\xf0", 214},
        {"renaming .", 32, "me\xe5", 214},
        {"an entry past the end", 128, bytes.substr(64, 32), 214},
        {"the name of another file", 64, "\xe2", 218},
        {"the name of another file, other case", 64, "\xc2", 218},
    };
    // The cases share one open path, so a refused write must leave nothing behind that changes the
    // outcome of the next. Y must report that no bytes were taken.
    for (const refused& c : cases) {
        seek(dir, c.position);
        EXPECT_EQ(write(dir, c.data), c.code) << c.what;
        EXPECT_EQ(m->y, 0) << c.what;
    }
    close(dir);
    EXPECT_EQ(read_host_file(work + "/a"), "a");
    EXPECT_EQ(read_host_file(work + "/b"), "b");
    EXPECT_EQ(list(".").size(), 4u);

    int read_only = open_ok(".", dir_read);
    seek(read_only, 64);
    EXPECT_EQ(write(read_only, "z\xfa"), 203);
    EXPECT_TRUE(host_exists(work + "/a"));
}

TEST_F(IoDirectory, FileDescriptorShowsAttributesOwnerDatesLinksAndSize) {
    write_host_file(work + "/f", std::string(70000, 'f'));
    chmod((work + "/f").c_str(), 0754);
    link((work + "/f").c_str(), (work + "/g").c_str());
    set_host_mtime(work + "/f", local_time(2026, 3, 5, 14, 7));
    int path = open_ok("f", 1);
    std::string sector = fd_of(path);
    // Mode 0754 lets the group execute but not others, and public execute is still set: the public
    // attributes combine the group's and the others' permissions.
    EXPECT_EQ(sector[0], 0x01 | 0x02 | 0x04 | 0x08 | 0x20) << "rwe for the owner, r e for others";
    uint16_t owner = static_cast<uint16_t>(static_cast<uint8_t>(sector[1]) << 8 |
                                           static_cast<uint8_t>(sector[2]));
    // F$ID returns the user number in Y. The descriptor is already copied into a string, so
    // changing the registers does no harm here.
    m->cc = 0;
    m->f_id();
    EXPECT_EQ(owner, m->y) << "the user F$ID names owns the user's files";
    // The year counts from 1900, so $7E, or 126, is 2026. The explicit length matters in strings
    // like the size below, where a zero byte would otherwise end the text.
    EXPECT_EQ(sector.substr(3, 5), std::string("\x7e\x03\x05\x0e\x07", 5)) << "2026-03-05 14:07";
    EXPECT_EQ(sector[8], 2) << "two links";
    // 70000 is $00011170, stored high byte first.
    EXPECT_EQ(sector.substr(9, 4), std::string("\x00\x01\x11\x70", 4)) << "70000 bytes";
    // Created: a date that is not later than now.
    time_t now = time(nullptr);
    tm today{};
    localtime_r(&now, &today);
    // The creation date is three bytes, year, month and day, with no time. Both dates are turned
    // into one number, year first, so that a plain comparison orders them; tm_mon counts from 0
    // and needs the 1 added.
    uint8_t year = static_cast<uint8_t>(sector[13]), month = static_cast<uint8_t>(sector[14]),
            day = static_cast<uint8_t>(sector[15]);
    EXPECT_LE(year * 10000 + month * 100 + day,
              today.tm_year * 10000 + (today.tm_mon + 1) * 100 + today.tm_mday);
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
    EXPECT_EQ(sector.substr(16), std::string(240, '\0')) << "no segments";

    EXPECT_EQ(fd_of(path, 3), sector.substr(0, 3));
    EXPECT_EQ(bytes_at(buffer_area + 3, 1), "\x55") << "only Y bytes";

    EXPECT_EQ(create("fresh", 2), 0);
    // The new path number comes back in A and is saved before further calls use the registers.
    int fresh = m->a;
    EXPECT_EQ(write(fresh, "abc"), 0);
    EXPECT_EQ(fd_of(fresh, 13).substr(9, 4), std::string("\0\0\0\x03", 4))
        << "the bytes written so far, buffered or not";

    symlink("nowhere", (work + "/broken").c_str()); // no entry, so not counted
    int dir = open_ok(".", dir_read);
    std::string own = fd_of(dir);
    EXPECT_EQ(own[0] & 0x80, 0x80);
    // The five are "..", ".", f, g and fresh: 5 times 32 is 160, or $A0.
    EXPECT_EQ(own.substr(9, 4), std::string("\0\0\0\xa0", 4)) << "five entries of 32 bytes";
}

TEST_F(IoDirectory, DescriptorInfoReadsTheDescriptorOfAnEntrysSector) {
    write_host_file(work + "/file", "12345");
    mkdir((work + "/sub").c_str(), 0755);
    int dir = open_ok(".", dir_read);
    std::vector<entry> entries = list(".");
    for (const entry& e : entries) {
        m->x = buffer_area;
        // The sector's high byte goes into the upper half of Y, the byte count into the lower
        // half, and the sector's low 16 bits into U. Sector $012345 with 16 bytes gives Y $0110
        // and U $2345.
        m->y = static_cast<uint16_t>((e.sector >> 16) << 8 | 16);
        m->u = static_cast<uint16_t>(e.sector);
        put_bytes(buffer_area, std::string(20, '\x55'));
        EXPECT_EQ(getstt(dir, ss_fdinf), 0) << e.name;
        // The result is copied out here because fd_of below fills the same buffer again. One byte
        // more than asked for is taken to see that it was not touched.
        std::string info = bytes_at(buffer_area, 17);
        EXPECT_EQ(info[16], '\x55') << "only the length asked for";
        int direct = open_ok(e.name, e.name == "file" ? 1 : dir_read);
        EXPECT_EQ(info.substr(0, 16), fd_of(direct, 16)) << e.name;
        close(direct);
    }
    m->x = buffer_area;
    m->y = 0x0010;
    m->u = 0;
    EXPECT_EQ(getstt(dir, ss_fdinf), 241) << "sector 0 is no entry's";

    int file = open_ok("file", 1);
    m->x = buffer_area;
    // Index 2 is "file", which sorts before "sub".
    m->y = static_cast<uint16_t>((entries[2].sector >> 16) << 8 | 13);
    m->u = static_cast<uint16_t>(entries[2].sector);
    EXPECT_EQ(getstt(file, ss_fdinf), 0) << "a file path looks in its directory";
    EXPECT_EQ(bytes_at(buffer_area, 13), fd_of(file, 13));
}

TEST_F(IoDirectory, SettingTheDescriptorSetsModeAndDateAndTheDateOutlastsWrites) {
    write_host_file(work + "/f", "data");
    chmod((work + "/f").c_str(), 0740);
    int path = open_ok("f", 3);
    std::string sector = fd_of(path);
    // Mode 0740 reads as public read because of the group. Turning that attribute back blindly
    // would also let others read, giving 0744, so unchanged attributes must leave the host mode as
    // it is.
    EXPECT_EQ(set_fd(path, sector), 0);
    struct stat info {};
    stat((work + "/f").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0740u) << "the attributes read, written back, change nothing";

    sector[0] = 0x01 | 0x02 | 0x10; // owner read and write, public write
    // Bytes 3 to 7 are year, month, day, hour and minute; $5A is 90, counted from 1900.
    sector.replace(3, 5, std::string("\x5a\x0c\x1f\x17\x3b", 5)); // 1990-12-31 23:59
    EXPECT_EQ(set_fd(path, sector), 0);
    stat((work + "/f").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0622u) << "public write is group and other write";
    EXPECT_EQ(info.st_mtime, local_time(1990, 12, 31, 23, 59));
    // A host write moves the modification time to now, so the date set before it must be applied
    // again when the path closes.
    EXPECT_EQ(write(path, "more data"), 0);
    EXPECT_EQ(close(path), 0);
    EXPECT_EQ(host_mtime(work + "/f"), local_time(1990, 12, 31, 23, 59))
        << "the date set comes back at the close";
    EXPECT_EQ(read_host_file(work + "/f"), "more data");

    // Fewer bytes than the date: only the attributes.
    chmod((work + "/f").c_str(), 0600);
    path = open_ok("f", 1);
    // Here the path is open for reading alone, and setting the attributes still succeeds.
    EXPECT_EQ(set_fd(path, std::string("\x03", 1)), 0);
    close(path);
    EXPECT_EQ(host_mtime(work + "/f"), local_time(1990, 12, 31, 23, 59));
}

TEST_F(IoDirectory, ADirectoryIsDeletedOnlyEmptyAndAfterItsDAttributeIsCleared) {
    mkdir((work + "/full").c_str(), 0755);
    write_host_file(work + "/full/inside", "x");
    mkdir((work + "/empty").c_str(), 0755);
    EXPECT_EQ(delete_name("empty"), 214);
    EXPECT_EQ(delete_name("full"), 214);

    for (const char* name : {"empty", "full"}) {
        int path = open_ok(name, dir_update);
        std::string sector = fd_of(path, 1);
        // Bit 7 is the directory attribute. Clearing it gives leave to delete; the host directory
        // itself stays what it is.
        sector[0] = static_cast<char>(sector[0] & 0x7F);
        EXPECT_EQ(set_fd(path, sector), 0);
        EXPECT_EQ(fd_of(path, 1)[0] & 0x80, 0) << "the cleared d shows";
        close(path);
    }
    // Leave to delete does not override the contents: a directory with a file in it is still
    // refused.
    EXPECT_EQ(delete_name("full"), 214) << "not empty";
    EXPECT_TRUE(host_exists(work + "/full/inside"));
    // The name is matched without regard to case.
    EXPECT_EQ(delete_name("EMPTY"), 0);
    EXPECT_FALSE(host_exists(work + "/empty"));

    // Setting d again takes the permission back; a child process of the
    // run clears it for its parent.
    mkdir((work + "/again").c_str(), 0755);
    // The child clears the attribute and ends, so the permission must be kept somewhere that
    // outlives the process and that the parent can see.
    EXPECT_TRUE(in_child([&] {
        int path = open_ok("again", dir_update);
        std::string sector = fd_of(path, 1);
        sector[0] = static_cast<char>(sector[0] & 0x7F);
        return set_fd(path, sector) == 0;
    }));
    // The name still opens with the directory bit although its attribute now reads as cleared.
    int path = open_ok("again", dir_update);
    std::string sector = fd_of(path, 1);
    EXPECT_EQ(sector[0] & 0x80, 0);
    sector[0] = static_cast<char>(sector[0] | 0x80);
    EXPECT_EQ(set_fd(path, sector), 0);
    close(path);
    EXPECT_EQ(delete_name("again"), 214);
    EXPECT_EQ(delete_name("/dd"), 214) << "the top of a device";
}

TEST_F(IoDirectory, OpeningForWritingDatesTheFileEvenWithoutAWrite) {
    write_host_file(work + "/old", "x");
    time_t long_ago = local_time(2001, 1, 1, 0, 0);
    set_host_mtime(work + "/old", long_ago);
    close(open_ok("old", 1));
    EXPECT_EQ(host_mtime(work + "/old"), long_ago) << "reading leaves the date";
    // Taken before the opens, so a file dated by them cannot show an earlier second.
    time_t before = time(nullptr);
    for (int mode : {2, 3}) {
        // Setting the old date again for each mode keeps mode 3 from passing on the date that mode
        // 2 left.
        set_host_mtime(work + "/old", long_ago);
        close(open_ok("old", mode));
        EXPECT_GE(host_mtime(work + "/old"), before) << mode;
    }
    // Opening for writing must not cut the file short either.
    EXPECT_EQ(read_host_file(work + "/old"), "x");
}

} // namespace
