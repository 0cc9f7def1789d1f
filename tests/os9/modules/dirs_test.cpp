// OS-9 directories, file descriptors and dates as the everyday file
// commands use them: modules of our own that walk up "." and "..", list a
// directory, rename through a directory write, read descriptors, delete a
// directory after clearing its "d" attribute, touch a file and compare
// names, run through the real os9run on a temporary root.
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/os9_root.h"

namespace {

// Splits a program's output at LF and takes one CR off the end of each line, so "a\r\nb\n" gives
// "a" and "b". A final LF adds no empty line.
std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Turns each pair of hex digits into a number: "7b0b" gives 123 and 11. An odd digit at the end is
// ignored, and empty text gives no bytes.
std::vector<int> hex_bytes(const std::string& hex) {
    std::vector<int> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// FD.DAT as OS-9 writes it: year since 1900, month, day, hour, minute.
std::vector<int> os9_date(time_t when) {
    // localtime_r already counts years from 1900 but months from 0, hence the one + 1. In UTC,
    // 1700000000 becomes 123, 11, 14, 22, 13; the seconds are dropped.
    tm local{};
    localtime_r(&when, &local);
    return {local.tm_year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

struct stat host_stat(const std::string& path) {
    // Zeroed first because the result of stat is not checked: a missing file then shows a
    // modification time of 0, which fails a comparison with the present.
    struct stat info {};
    stat(path.c_str(), &info);
    return info;
}

// Sets the access and the modification time alike, to a whole second, so that the date a module
// prints can be worked out beforehand.
void set_mtime(const std::string& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Gives each test its own session with the nine modules installed, so files written to
// session.work or session.root in one test are not met in another.
class DirsModules : public ::testing::Test {
protected:
    os9_session session{MODULES_DIR};
    void SetUp() override {
        for (const char* module : {"dirs_pwd", "dirs_list", "dirs_rename", "dirs_fd", "dirs_attrd",
                                   "dirs_deldir", "dirs_touch", "dirs_cmpnam", "dirs_time"})
            session.install(module);
    }
};

TEST_F(DirsModules, PwdWalksDotAndDotDotUpToTheTopOfTheDevice) {
    // A host directory on its top-level device, with names OS-9 can hold.
    scratch_directory named("dirs"); // a name OS-9 can hold: no dash in it
    const std::string& host = named.path();
    // The parent comes first, since mkdir makes one level only.
    mkdir((host + "/Deep").c_str(), 0755);
    mkdir((host + "/Deep/Er").c_str(), 0755);
    // The path is given in other letter case than the host's, so the printed names must come from
    // the directory entries and not from the argument.
    os9_result deep = session.run({"dirs_pwd", host + "/deep/ER"});
    EXPECT_EQ(deep.exit_status, 0) << deep.err;
    EXPECT_EQ(deep.out, host + "/Deep/Er\n") << "the host's letter case";

    // A "-" in a name (the test's working directory has one) is a name
    // character: the walk finds it in its parent.
    os9_result dashed = session.run({"dirs_pwd"});
    EXPECT_EQ(dashed.exit_status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, session.work.path() + "\n");

    // Writing the file also provides the directories CMDS/sub/inner that the cases below start
    // from.
    session.root.write("CMDS/sub/inner/file", "x");
    // Each dot after the first climbs one level: "..." goes from inner by sub to CMDS. Five dots
    // ask for four levels, but /dd is reached after three and the walk stays there, as it does for
    // "/dd/CMDS/../..".
    const std::pair<const char*, const char*> cases[] = {
        {"/dd/CMDS/sub/inner", "/dd/CMDS/sub/inner\n"},
        {"/dd/CMDS/sub/inner/...", "/dd/CMDS\n"},
        {"/dd/CMDS/sub/inner/.....", "/dd\n"},
        {"/dd/CMDS/../..", "/dd\n"},
        {"/h0/CMDS", "/h0/CMDS\n"},
    };
    for (auto [directory, printed] : cases) {
        os9_result result = session.run({"dirs_pwd", directory});
        EXPECT_EQ(result.exit_status, 0) << directory << result.err;
        EXPECT_EQ(result.out, printed) << directory;
    }
}

TEST_F(DirsModules, ListerReadsTheEntriesAndTheirDescriptors) {
    // Fixes the mode of the directory itself, which the extended listing shows as "af" on the line
    // for ".".
    chmod(session.work.path().c_str(), 0755);
    session.work.write("zeta", "12345");
    session.work.write("Alpha.txt", std::string(300, 'a'));
    session.work.write("with-dash", "x");
    // This name starts with a dash and is left out of the listing expected below, while
    // "with-dash" is in it.
    session.work.write("-not-os9", "x");
    session.work.write("sub/inner", "x");
    // A second hard link gives zeta the link count 02 and adds zeta2 as an entry of its own.
    link(session.work.file("zeta").c_str(), session.work.file("zeta2").c_str());
    // The owner's 7 gives r, w and e, 07; the group's 5 gives pr and pe, 08 + 20; together 2f. The
    // others' 1 alone would not give pr.
    chmod(session.work.file("zeta").c_str(), 0751);
    set_mtime(session.work.file("zeta"), 1700000000);

    os9_result plain = session.run({"dirs_list"});
    EXPECT_EQ(plain.exit_status, 0) << plain.err;
    EXPECT_EQ(lines_of(plain.out), (std::vector<std::string>{"..", ".", "Alpha.txt", "sub",
                                                             "with-dash", "zeta", "zeta2"}));

    os9_result extended = session.run({"dirs_list", "-e"});
    EXPECT_EQ(extended.exit_status, 0) << extended.err;
    std::vector<std::string> lines = lines_of(extended.out);
    // Must stop the test when it fails, since lines[5] and the others below are read without a
    // check.
    ASSERT_EQ(lines.size(), 7u);
    // name, attributes, size, date modified, links
    EXPECT_EQ(
        lines[5], "zeta 2f 00000005 " +
                      [] {
                          // The expected date is built from os9_date so that it holds in any time
                          // zone; in UTC it is 7b0b0e160d.
                          std::string date;
                          // Two digits and the closing zero.
                          char hex[3];
                          for (int byte : os9_date(1700000000)) {
                              snprintf(hex, sizeof hex, "%02x", byte);
                              date += hex;
                          }
                          return date;
                      }() +
                      " 02")
        << "rwe pr pe; 5 bytes; two links";
    // 300 bytes are 12c in hex. The comparison stops after 22 characters, ahead of the date, which
    // is the time of this run.
    EXPECT_EQ(lines[2].substr(0, 22), "Alpha.txt 0b 0000012c ");
    // 80 marks the directory, and 0755 adds 2f just as 0751 did for zeta.
    EXPECT_EQ(lines[3].substr(0, 7), "sub af ") << "a directory 0755";
    // An entry takes 32 bytes, so "..", "." and "inner" make 96, or 60 in hex.
    EXPECT_EQ(lines[3].substr(7, 8), "00000060") << "three entries";
    EXPECT_EQ(lines[1].substr(0, 4), ". af");

    session.root.write("CMDS/x", "x");
    os9_result other = session.run({"dirs_list", "/dd"});
    EXPECT_EQ(lines_of(other.out), (std::vector<std::string>{"..", ".", "CMDS"}));
    os9_result missing = session.run({"dirs_list", "nowhere"});
    EXPECT_EQ(missing.exit_status, 216);
    os9_result file = session.run({"dirs_list", "zeta"});
    EXPECT_EQ(file.exit_status, 214) << "a file is no directory";
}

TEST_F(DirsModules, RenameWritesTheNewNameIntoTheDirectoryEntry) {
    session.work.write("Report.txt", "the report");
    session.work.write("keep", "kept");
    // The old name is found in any letter case, while the new one is stored exactly as given.
    os9_result result = session.run({"dirs_rename", "report.TXT", "Final_1"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(session.work.read("Final_1"), "the report");
    EXPECT_FALSE(session.work.exists("Report.txt"));
    EXPECT_EQ(session.work.read("keep"), "kept");

    // A directory is renamed by its entry in the parent, so the file inside must still be there
    // under the new path.
    session.work.write("sub/in", "inside");
    os9_result directory = session.run({"dirs_rename", "sub", "box"});
    EXPECT_EQ(directory.exit_status, 0) << directory.err;
    EXPECT_EQ(session.work.read("box/in"), "inside");

    // The host could hold "KEEP" beside "keep", but to OS-9 they are one name, so the rename is
    // refused and both files stay as they were.
    os9_result taken = session.run({"dirs_rename", "final_1", "KEEP"});
    EXPECT_EQ(taken.exit_status, 218) << "another file's name, in any letter case";
    EXPECT_EQ(session.work.read("Final_1"), "the report");
    EXPECT_EQ(session.work.read("keep"), "kept");

    os9_result missing = session.run({"dirs_rename", "absent", "other"});
    EXPECT_EQ(missing.exit_status, 216);
}

TEST_F(DirsModules, DescriptorReaderSeesTheHostFile) {
    // 70000 is 00 01 11 70 in hex, so the size is right only if more than its low two bytes are
    // filled in.
    session.work.write("data", std::string(70000, 'd'));
    chmod(session.work.file("data").c_str(), 0640);
    set_mtime(session.work.file("data"), 1600000000);
    os9_result result = session.run({"dirs_fd", "DATA"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // at(0) throws when the module printed nothing, which fails the test instead of reading past
    // the end.
    std::vector<int> fd = hex_bytes(lines_of(result.out).at(0));
    // The 16 bytes are the attributes, two of owner, five of date, the link count, four of size
    // and three of creation date.
    ASSERT_EQ(fd.size(), 16u);
    EXPECT_EQ(fd[0], 0x01 | 0x02 | 0x08) << "r w pr";
    // The owner field has two bytes, so a larger host user id is compared by its low 16 bits.
    EXPECT_EQ(fd[1] << 8 | fd[2], static_cast<int>(getuid() & 0xFFFF)) << "F$ID's user";
    EXPECT_EQ(std::vector<int>(fd.begin() + 3, fd.begin() + 8), os9_date(1600000000));
    EXPECT_EQ(fd[8], 1);
    EXPECT_EQ(fd[9] << 24 | fd[10] << 16 | fd[11] << 8 | fd[12], 70000);
    // Created: the host's birth or change time, never before the file's
    // own modification time set above from the past.
    EXPECT_GE(fd[13] * 10000 + fd[14] * 100 + fd[15], 120 * 10000 + 9 * 100 + 13);

    os9_result directory = session.run({"dirs_fd", "."});
    std::vector<int> own = hex_bytes(lines_of(directory.out).at(0));
    EXPECT_EQ(own[0] & 0x80, 0x80);
    // 96 fits in the lowest of the four size bytes, so that one is enough.
    EXPECT_EQ(own[12], 3 * 32) << "entries .., ., data";
}

TEST_F(DirsModules, DeldirClearsTheDAttributeInAChildThenDeletes) {
    session.work.write("full/file", "x");
    mkdir(session.work.file("empty").c_str(), 0755);
    os9_result empty = session.run({"dirs_deldir", "empty"});
    EXPECT_EQ(empty.exit_status, 0) << empty.err;
    // The exit status is 0 although an error was printed: the first attempt fails, and the one
    // after the attribute is cleared succeeds.
    EXPECT_EQ(empty.err, "ERROR #214 - No Permission\n") << "refused while d was set";
    EXPECT_FALSE(session.work.exists("empty"));

    // Clearing the attribute does not help here, because the directory still holds a file, which
    // must survive.
    os9_result full = session.run({"dirs_deldir", "full"});
    EXPECT_EQ(full.exit_status, 214);
    EXPECT_TRUE(session.work.exists("full/file"));

    // The permission lasts for the run only.
    os9_result later = session.run({"dirs_deldir", "full"});
    // Position 0 means the output begins with the refusal, so the attribute cleared in the run
    // before is set again.
    EXPECT_EQ(later.err.find("ERROR #214"), 0u);
}

TEST_F(DirsModules, TouchDatesAFileByOpeningItForWriting) {
    session.work.write("old", "contents");
    set_mtime(session.work.file("old"), 1000000000);
    // Taken before the run, so a time at or after it can only come from the module and not from
    // the old date of 2001.
    time_t before = time(nullptr);
    os9_result result = session.run({"dirs_touch", "old"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_GE(host_stat(session.work.file("old")).st_mtime, before);
    EXPECT_EQ(session.work.read("old"), "contents");

    // A file that is not there yet is created.
    EXPECT_EQ(session.run({"dirs_touch", "new"}).exit_status, 0);
    EXPECT_TRUE(session.work.exists("new"));
}

TEST_F(DirsModules, CmpNamComparesNamesInAnyLetterCase) {
    // Both "ab" with "abc" and the reverse are tried, so a comparison that stops at the end of
    // either name is caught. "@t" checks that only letters are folded: "@" is 40 in hex, next to
    // "A" at 41, but is no letter.
    const struct {
        const char* first;
        const char* second;
        const char* said;
    } cases[] = {
        {"Foo.Bar", "fOO.bAR", "same"},
        {"abc", "abc", "same"},
        {"abc", "abd", "differ"},
        {"abc", "ab", "differ"},
        {"ab", "abc", "differ"},
        {"a_1", "A_1", "same"},
        {"x", "X", "same"},
        {"at", "@t", "differ"},
    };
    for (const auto& c : cases) {
        os9_result result = session.run({"dirs_cmpnam", c.first, c.second});
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.out, std::string(c.said) + "\n") << c.first << " " << c.second;
    }
}

TEST_F(DirsModules, TimeCountsTheYearFrom1900) {
    for (;;) {
        time_t before = time(nullptr);
        os9_result result = session.run({"dirs_time"});
        // The packet is compared to the minute. If the run starts at 12:00:59 and ends at
        // 12:01:00, either minute could be right, so it is run again.
        if (time(nullptr) / 60 != before / 60) continue; // the minute changed under the run
        std::vector<int> packet = hex_bytes(lines_of(result.out).at(0));
        ASSERT_EQ(packet.size(), 6u);
        // Only the first five of the six bytes are compared, since os9_date leaves out the
        // seconds.
        EXPECT_EQ(std::vector<int>(packet.begin(), packet.begin() + 5), os9_date(before));
        break;
    }
}

} // namespace
