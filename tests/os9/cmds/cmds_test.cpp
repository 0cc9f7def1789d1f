// The commands of the OS-9 root that comes with os9run, each run through the
// real os9run on a temporary root as a user runs it: outputs byte for byte,
// exit statuses, and the files afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os9/module_format/module_format.h"
#include "tests/support/os9_root.h"

namespace {

// The command module files the build made.
std::vector<std::string> command_names() {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list. The test of the modules looks for a
    // fixed set of names first, so an empty list fails there.
    if (DIR* folder = opendir(MODULES_DIR)) {
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(folder);
    }
    return names;
}

std::string module_bytes(const std::string& name) {
    std::ifstream stream(std::string(MODULES_DIR) + "/" + name, std::ios::binary);
    // Stream buffer iterators take the bytes as they are, without skipping white space. A file
    // that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(stream), {}};
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What failed, named by the command that says so.
std::string not_found(const std::string& who, const std::string& path) {
    // The number in the message is also the exit status a command ends with, so tests check 216 in
    // both places.
    return who + ": " + path + ": ERROR #216 - Path Name Not Found\n";
}

// A root with every command in CMDS.
class commands : public ::testing::Test {
protected:
    // Built anew for each test, with the directories root and work. Within one test the runs share
    // them, so a file one command makes is there for the next.
    os9_session session{MODULES_DIR};

    void SetUp() override {
        // Dates are compared with the test's own idea of local time.
        if (const char* zone = getenv("TZ"))
            session.environment.push_back(std::string("TZ=") + zone);
        for (const std::string& name : command_names())
            session.install(name);
    }
    os9_result run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        return session.run(arguments, input);
    }
};

TEST(CommandModules, EveryCommandIsAValidReentrantProgramModuleOfItsName) {
    std::vector<std::string> names = command_names();
    for (const char* expected : {"echo",   "list", "copy",  "del",     "dir",   "makdir", "pwd",
                                 "date",   "tee",  "merge", "display", "sleep", "help",   "deldir",
                                 "rename", "attr", "more",  "touch",   "cmp",   "dump",   "ident"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names) {
        std::string bytes = module_bytes(name);
        // at() throws when the position is outside the file, so a damaged offset fails the test
        // instead of reading beyond the bytes.
        auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes.at(at)); };
        ASSERT_GE(bytes.size(), 16u) << name;
        EXPECT_EQ(byte(0), 0x87) << name;
        EXPECT_EQ(byte(1), 0xCD) << name;
        // Words in the header have the high byte first. The size counts the whole module with its
        // CRC, so it equals the file size when nothing follows the module.
        EXPECT_EQ(size_t(byte(2) << 8 | byte(3)), bytes.size()) << name << ": one module per file";
        // The ninth byte is chosen so that the exclusive or of all nine gives $FF; it is the
        // complement of the exclusive or of the first eight.
        uint8_t parity = 0;
        for (size_t i = 0; i < 9; i++)
            parity ^= byte(i);
        EXPECT_EQ(parity, 0xFF) << name << ": header parity";
        // The CRC covers everything but its own three bytes. It starts from $FFFFFF and is stored
        // inverted, high byte first; the mask drops the upper eight bits that the inversion sets.
        uint32_t crc =
            ~crc24(0xFFFFFF, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 3) &
            0xFFFFFF;
        EXPECT_EQ(crc, uint32_t(byte(bytes.size() - 3)) << 16 | byte(bytes.size() - 2) << 8 |
                           byte(bytes.size() - 1))
            << name << ": CRC";
        EXPECT_EQ(byte(6), 0x11) << name << ": a 6809 program";
        EXPECT_EQ(byte(7) & 0x80, 0x80) << name << ": re-entrant";
        // 256 bytes are the longest parameter string, 255 characters and a carriage return, and
        // 128 are for the stack: at least 384 in all.
        EXPECT_GE(byte(11) << 8 | byte(12), 256 + 128)
            << name << ": the data area holds a full parameter string above a stack";
        std::string module_name;
        // Bytes 4 and 5 hold the offset of the name. Its last character has the top bit set
        // instead of a terminator: "del" is stored as 64 65 EC, where EC is 'l' (6C) with that
        // bit. The mask takes the bit off before the comparison.
        for (size_t at = byte(4) << 8 | byte(5); at < bytes.size(); at++) {
            module_name += static_cast<char>(byte(at) & 0x7F);
            if (byte(at) & 0x80) break;
        }
        EXPECT_EQ(module_name, name);
    }
}

// os9run from the build tree, with neither OSNINEDIR nor HOME, runs the
// build tree's root.
TEST(CommandRoot, Os9runFindsTheBuildTreesRootOfItsOwn) {
    scratch_directory work;
    // The empty braces are the environment, so neither variable is set, and the root has to be
    // found some other way.
    os9_result result = run_os9run(work.path(), {}, {"echo", "found"});
    EXPECT_EQ(result.out, "found\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
}

// A moment as the commands write it: "2026/12/18 19:05" (dir), or
// "December 18, 2026" with "  19:05:09" after it for date -t.
std::string host_time(const char* format, time_t moment = time(nullptr)) {
    char text[64];
    strftime(text, sizeof text, format, localtime(&moment));
    return text;
}

std::string host_date(bool with_time, time_t moment = time(nullptr)) {
    const tm* local = localtime(&moment);
    // The day comes from tm_mday because %d would write a leading zero, "08" for 8. localtime
    // returns a shared buffer that host_time fills again, but with the same moment, so the order
    // in which the parts are evaluated does not matter.
    std::string text =
        host_time("%B ", moment) + std::to_string(local->tm_mday) + host_time(", %Y", moment);
    return with_time ? text + host_time("  %H:%M:%S", moment) : text;
}

// True when the text is what the format gives at one of the moments around
// the run (the clock may move on between them).
bool at_either(const std::string& text, const std::string& before, const std::string& after) {
    return text == before || text == after;
}

TEST_F(commands, EchoWritesItsParametersAsOneLine) {
    // Parameters are joined by one space, while spaces inside a parameter stay. "-x" is plain text
    // to echo, not an option.
    struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"echo", "hello", "world"}, "hello world\n"},
        {{"echo"}, "\n"},
        {{"echo", " two  spaces", "-x"}, " two  spaces -x\n"},
    };
    for (const auto& c : cases) {
        os9_result result = run(c.arguments);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_status, 0);
    }
}

// The parameter string lies at the top of the data area, below the stack;
// the longest one os9run passes must leave the commands' own data alone.
TEST_F(commands, TheLongestParameterStringLeavesTheDataAlone) {
    std::string text(255, 'p');
    os9_result result = run({"echo", text});
    EXPECT_EQ(result.out, text + "\n");
    EXPECT_EQ(result.exit_status, 0);

    // "./" names the same directory again, so 120 of them make a path of 240 characters that still
    // leads to the file. With "-x " and "tool" the parameters of del come to 247 characters.
    std::string path;
    while (path.size() < 240)
        path += "./";
    session.work.write("file", "content\r");
    result = run({"list", path + "file"});
    EXPECT_EQ(result.out, "content\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;

    session.root.write("CMDS/tool", "module");
    result = run({"del", "-x", path + "tool"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_FALSE(session.root.exists("CMDS/tool"));
    EXPECT_TRUE(session.work.exists("file"));
}

TEST_F(commands, ListWritesEachFileInTurnLineByLine) {
    session.work.write("lf.txt", "a\nb\n");
    session.work.write("cr.txt", "one\rtwo\r");
    // Covers a line of 700 characters and a last line without an end: "end" comes out as it is,
    // with no line end added.
    session.work.write("long.txt", std::string(700, 'x') + "\rend");
    os9_result result = run({"list", "lf.txt", "cr.txt", "long.txt"});
    EXPECT_EQ(result.out, "a\nb\none\ntwo\n" + std::string(700, 'x') + "\nend");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);

    // The two missing files are reported on standard error while the good ones still reach
    // standard output. The exit status is held back until all paths have been tried.
    result = run({"list", "cr.txt", "missing.txt", "lf.txt", "gone"});
    EXPECT_EQ(result.out, "one\ntwo\na\nb\n") << "goes on after the file that cannot be opened";
    EXPECT_EQ(result.err, not_found("list", "missing.txt") + not_found("list", "gone"));
    EXPECT_EQ(result.exit_status, 216) << "the first error";

    result = run({"list"}, "from\nthe input\n");
    EXPECT_EQ(result.out, "from\nthe input\n") << "no path: the standard input";
    EXPECT_EQ(result.exit_status, 0) << result.err;
}

TEST_F(commands, CopyMakesAByteForByteCopyInANewFileOnly) {
    std::string data;
    // 7 is odd, so i * 7 cut to a byte goes through all 256 values, line ends and zero among them.
    // A copy that converted anything would differ.
    for (int i = 0; i < 5000; i++)
        data += static_cast<char>(i * 7);
    session.work.write("data", data);
    os9_result result = run({"copy", "data", "copied"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(session.work.read("copied"), data);

    // The time falls on a full minute and lies far in the past, so a copy dated with the moment of
    // the run cannot pass. The mode 0600 likewise differs from what a new file usually gets.
    timeval times[2] = {{978321900, 0}, {978321900, 0}}; // 2001-01-01 04:05 UTC
    chmod(session.work.file("data").c_str(), 0600);
    utimes(session.work.file("data").c_str(), times);
    result = run({"copy", "data", "dated"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(session.work.read("dated"), data);
    struct stat original, copied;
    stat(session.work.file("data").c_str(), &original);
    stat(session.work.file("dated").c_str(), &copied);
    EXPECT_EQ(copied.st_mtime / 60, original.st_mtime / 60) << "the date, to the minute";
    EXPECT_EQ(copied.st_mode & 0777, 0600u) << "the attributes";

    session.work.write("old", "kept");
    result = run({"copy", "data", "old"});
    EXPECT_EQ(result.exit_status, 218) << "I$Create refuses an existing file";
    EXPECT_EQ(session.work.read("old"), "kept");

    // The source has to be opened before the target is created, or a failed copy would leave an
    // empty file behind.
    result = run({"copy", "missing", "new"});
    EXPECT_EQ(result.exit_status, 216);
    EXPECT_FALSE(session.work.exists("new"));
}

TEST_F(commands, MergeWritesTheFilesOneAfterTheOtherUnconverted) {
    std::string first, second = "\n\0\xff tail";
    // All byte values occur, carriage returns too. These must come out unchanged, where list would
    // turn them into line feeds.
    for (int i = 0; i < 3000; i++)
        first += static_cast<char>(i);
    session.work.write("first", first);
    session.work.write("second", second);
    os9_result result = run({"merge", "first", "second", "first"});
    EXPECT_EQ(result.out, first + second + first);
    EXPECT_EQ(result.exit_status, 0) << result.err;

    // What was merged before the failure stays written, and the error shows in the exit status.
    result = run({"merge", "second", "missing"});
    EXPECT_EQ(result.out, second);
    EXPECT_EQ(result.exit_status, 216);
}

TEST_F(commands, DelDeletesEachFileNamedFromTheDataOrExecutionDirectory) {
    session.work.write("a", "1");
    session.work.write("b", "2");
    session.work.write("c", "3");
    os9_result result = run({"del", "a", "b"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_FALSE(session.work.exists("a"));
    EXPECT_FALSE(session.work.exists("b"));
    EXPECT_TRUE(session.work.exists("c"));

    session.work.write("d", "4");
    // Good and missing names alternate, so both deletions must happen after a failure.
    result = run({"del", "missing", "c", "gone", "d"});
    EXPECT_EQ(result.exit_status, 216) << "the first error";
    EXPECT_EQ(result.err, not_found("del", "missing") + not_found("del", "gone"));
    EXPECT_FALSE(session.work.exists("c")) << "goes on after a failure";
    EXPECT_FALSE(session.work.exists("d"));

    // The same name exists in both directories, which shows that -x takes the one in CMDS and
    // leaves the one in the data directory.
    session.root.write("CMDS/tool", "module");
    session.work.write("tool", "data");
    result = run({"del", "-x", "tool"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_FALSE(session.root.exists("CMDS/tool"));
    EXPECT_TRUE(session.work.exists("tool"));
}

TEST_F(commands, MakdirMakesEachDirectoryNamed) {
    os9_result result = run({"makdir", "one", "two"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(is_directory(session.work.file("one")));
    EXPECT_TRUE(is_directory(session.work.file("two")));
    // The directory is there from the run above; making it again gives 218, the same status as for
    // an existing file.
    result = run({"makdir", "one"});
    EXPECT_EQ(result.exit_status, 218);
}

TEST_F(commands, DisplayWritesTheBytesGivenInHexadecimal) {
    os9_result result = run({"display", "48", "69", "0D", "0a", "0", "fF"});
    // One or two digits in either case are accepted, and "0" gives a zero byte. The length 6 is
    // needed because that zero would otherwise end the expected string. 0D stays a carriage
    // return.
    EXPECT_EQ(result.out, std::string("Hi\r\n\0\xff", 6)) << "written unconverted";
    EXPECT_EQ(result.exit_status, 0) << result.err;
}

TEST_F(commands, TeeCopiesItsInputToTheOutputAndIntoEachNewFile) {
    os9_result result = run({"tee", "one", "two"}, "x\ny\n");
    EXPECT_EQ(result.out, "x\ny\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // The input's line feeds become carriage returns in the files, the OS-9 line end, and line
    // feeds again on standard output.
    EXPECT_EQ(session.work.read("one"), "x\ry\r");
    EXPECT_EQ(session.work.read("two"), "x\ry\r");

    result = run({"tee"}, "only out\n");
    EXPECT_EQ(result.out, "only out\n");
    EXPECT_EQ(result.exit_status, 0);

    // "one" is left from the first run. The old contents must survive, and the input must not be
    // copied to the output either.
    result = run({"tee", "one"}, "z\n");
    EXPECT_EQ(result.exit_status, 218);
    EXPECT_EQ(result.err, "tee: one: ERROR #218 - File Already Exists\n");
    EXPECT_EQ(result.out, "") << "nothing is read before every file is made";
    EXPECT_EQ(session.work.read("one"), "x\ry\r");
}

TEST_F(commands, DateWritesTodayAndWithTTheTime) {
    for (bool with_time : {false, true}) {
        // Both spellings of the option are tried. Without the time the option is not passed, so
        // plain date simply runs twice.
        for (const char* option : {"-t", "t"}) {
            // Taken before and after the run, since the second, or at midnight the day, may change
            // while the command works.
            std::string before = host_date(with_time);
            os9_result result = run(with_time ? std::vector<std::string>{"date", option}
                                              : std::vector<std::string>{"date"});
            std::string after = host_date(with_time);
            EXPECT_TRUE(at_either(result.out, before + "\n", after + "\n")) << result.out;
            EXPECT_EQ(result.exit_status, 0) << result.err;
        }
    }
}

TEST_F(commands, DirWritesTheNamesInColumnsUnderAHeader) {
    for (const char* file : {"bb", "a", "a_much_longer_name.txt", "ccc", ".hidden"})
        session.work.write(file, "x");
    mkdir(session.work.file("sub").c_str(), 0755);
    std::string before = host_time("%Y/%m/%d %H:%M");
    os9_result result = run({"dir"});
    std::string after = host_time("%Y/%m/%d %H:%M");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    size_t header_end = result.out.find("\n") + 1;
    EXPECT_TRUE(at_either(result.out.substr(0, header_end), " Directory of .  " + before + "\n",
                          " Directory of .  " + after + "\n"))
        << result.out;
    // Names are padded to the next multiple of 16. The long name has 22 characters and runs over
    // its column: from 16 it ends at 38, one space follows, and "bb" starts at 39. It ends at 41
    // and is padded to 48, where "ccc" starts. "sub" is the fifth name and opens a new line.
    EXPECT_EQ(result.out.substr(header_end), "a               a_much_longer_name.txt bb       ccc\n"
                                             "sub\n")
        << "sorted, 16 columns a name, 4 names a line; hidden names left out";

    result = run({"dir", "sub"});
    EXPECT_EQ(result.out.substr(0, 17), " Directory of sub");
    // Nothing but the end of the header line is left, so no blank line is written for an empty
    // directory.
    EXPECT_EQ(result.out.substr(result.out.find("\n")), "\n") << "an empty directory";
}

TEST_F(commands, DirWithXListsTheExecutionDirectory) {
    // A session of its own with one command installed keeps the listing short and fixed, however
    // many commands the build makes.
    os9_session own{MODULES_DIR};
    own.install("dir");
    own.root.write("CMDS/tool", "module");
    os9_result result = own.run({"dir", "-x"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.find("\n") + 1), "dir             tool\n");
}

TEST_F(commands, DirWithEWritesOwnerDateAttributesSectorAndSize) {
    session.work.write("data", std::string(1234, 'x'));
    chmod(session.work.file("data").c_str(), 0644);
    mkdir(session.work.file("sub").c_str(), 0755);
    // mkdir applies the umask to its mode, so chmod sets the exact bits the attributes are
    // compared with.
    chmod(session.work.file("sub").c_str(), 0711);
    os9_result result = run({"dir", "-e"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = result.out.find("\n", at)) != std::string::npos; at = end + 1)
        lines.push_back(result.out.substr(at, end - at));
    // One header, two lines of column titles and two entries.
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[1], "Owner Last modified     Attributes Sector       Size Name");
    EXPECT_EQ(lines[2], "----- ----------------  ---------- ------ ---------- ----");
    struct stat info;
    char owner[8];
    // Owner numbers have 16 bits in OS-9, so the host's user number is cut to its low half. Five
    // digits, a space and the terminator fit in the eight bytes.
    snprintf(owner, sizeof owner, "%5u ", static_cast<unsigned>(getuid()) & 0xFFFF);
    struct {
        const char* name;
        const char* attributes;
    } expected[] = {{"data", "----r-wr"}, {"sub", "d-e--ewr"}};
    for (size_t i = 0; i < 2; i++) {
        const std::string& line = lines[3 + i];
        stat(session.work.file(expected[i].name).c_str(), &info);
        // The first 35 characters are 6 for the owner, 16 for the date, 2 spaces, 8 attributes and
        // 3 spaces. The sector takes the next 6, so the size starts at 41.
        EXPECT_EQ(line.substr(0, 35), owner + host_time("%Y/%m/%d %H:%M", info.st_mtime) + "  " +
                                          expected[i].attributes + "   ")
            << line;
        std::string sector = line.substr(35, 6);
        // The sector depends on the host, so its form is checked and that it is not zero, but no
        // fixed value.
        EXPECT_EQ(sector.find_first_not_of("0123456789ABCDEF"), std::string::npos) << line;
        EXPECT_NE(sector, "000000");
        EXPECT_EQ(line.substr(line.size() - strlen(expected[i].name) - 1),
                  std::string(" ") + expected[i].name);
    }
    // The size is right-aligned in 11 characters: seven spaces and "1234".
    EXPECT_EQ(lines[3].substr(41), "       1234 data");
}

TEST_F(commands, DirWithEWritesSizesUpToTheLargestOs9Size) {
    struct {
        const char* name;
        off_t size;
        const char* column;
    } files[] = {{"empty", 0, "          0"},
                 {"middle", 70000, "      70000"},
                 {"most", 4294967295, " 4294967295"}};
    for (const auto& file : files) {
        session.work.write(file.name, "");
        // truncate sets the size without writing data, so on file systems with sparse files the
        // large ones take hardly any space.
        ASSERT_EQ(truncate(session.work.file(file.name).c_str(), file.size), 0);
    }
    os9_result result = run({"dir", "-e"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    for (const auto& file : files)
        EXPECT_NE(result.out.find(std::string(file.column) + " " + file.name + "\n"),
                  std::string::npos)
            << result.out;
}

TEST_F(commands, DirOfWhatIsNoDirectoryFails) {
    session.work.write("file", "x");
    // A missing name and a name that is no directory must stay distinguishable by their status.
    EXPECT_EQ(run({"dir", "missing"}).exit_status, 216);
    EXPECT_EQ(run({"dir", "file"}).exit_status, 214);
}

// A host directory whose full path OS-9 names can hold (no "-" on the way).
// A temporary folder whose name OS-9 can hold (no dash in it).
class os9_named_directory : public scratch_directory {
public:
    os9_named_directory() : scratch_directory("os9cmds_") {}
    const std::string& directory = path();
};

TEST_F(commands, PwdWritesTheFullPathOfTheDataDirectory) {
    os9_named_directory top;
    std::string deeper = top.directory + "/a/bb/c.d";
    // The parents come first, as mkdir makes one level at a time.
    for (const char* level : {"/a", "/a/bb", "/a/bb/c.d"})
        mkdir((top.directory + level).c_str(), 0755);
    for (const std::string& directory : {top.directory, deeper}) {
        // Started directly and not through run(), because the directory os9run starts in is what
        // this test varies.
        os9_result result = run_os9run(directory, session.full_environment(), {"pwd"});
        EXPECT_EQ(result.out, directory + "\n");
        EXPECT_EQ(result.exit_status, 0) << result.err;
    }
    os9_result result = run_os9run("/tmp", session.full_environment(), {"pwd"});
    EXPECT_EQ(result.out, "/tmp\n") << "the top of a device is the device";
}

TEST_F(commands, PwdNamesTheDeviceWhenTheDataDirectoryIsOnAnOs9Disk) {
    os9_result result = run({"shell", "chd /dd/CMDS; pwd; chd /d1; pwd"});
    // The first path lies below a device and is written in full; the second is the top of a
    // device, where the name of the device is all there is.
    EXPECT_EQ(result.out, "/dd/CMDS\n/d1\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
}

TEST_F(commands, PwdFailsOnANameOsNineCannotHoldOrAPathTooLong) {
    os9_named_directory top;
    std::string dashed = top.directory + "/with-dash/below";
    mkdir((top.directory + "/with-dash").c_str(), 0755);
    mkdir(dashed.c_str(), 0755);
    os9_result result = run_os9run(dashed, session.full_environment(), {"pwd"});
    EXPECT_EQ(result.out, dashed + "\n") << "a name with a dash is an OS-9 name";
    EXPECT_EQ(result.exit_status, 0);

    std::string deep = top.directory;
    // Each level adds a slash and 28 letters, so 16 levels add 464 characters. No single name is
    // unusual; it is the length of the whole path that makes pwd fail, and it must not write a
    // part of it.
    for (int level = 0; level < 16; level++) {
        deep += "/" + std::string(28, static_cast<char>('a' + level));
        mkdir(deep.c_str(), 0755);
    }
    result = run_os9run(deep, session.full_environment(), {"pwd"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exit_status, 215);
}

// On a terminal: tee takes the lines as they are typed, shows each and
// keeps it in the file; the end-of-file key ends it.
TEST_F(commands, TeeOnATerminalKeepsWhatIsTyped) {
    pty_session terminal;
    if (!terminal.start(session, {"tee", "typed"})) GTEST_SKIP() << "no pty";
    // The Enter key sends a carriage return. Each line is looked for on the screen before the next
    // is typed, so typing does not run ahead of tee.
    terminal.type("first line\r");
    EXPECT_TRUE(terminal.expect("first line"));
    terminal.type("second\r");
    EXPECT_TRUE(terminal.expect("second"));
    terminal.type("\x04");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
    EXPECT_EQ(session.work.read("typed"), "first line\rsecond\r");
    size_t shown = 0;
    // Goes on one character after each match, so that the same place is not counted twice.
    for (size_t at = 0; (at = terminal.screen.find("first line", at)) != std::string::npos; at++)
        shown++;
    EXPECT_EQ(shown, 2u) << "echoed as typed, then written by tee: " << terminal.screen;
}

TEST_F(commands, SleepWaitsAtLeastTheTicksGiven) {
    // The steady clock is not affected when the system time is set. There is no upper limit, so a
    // busy host cannot fail the test.
    auto start = std::chrono::steady_clock::now();
    os9_result result = run({"sleep", "150"});
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_GE(waited, std::chrono::milliseconds(900)) << "150 ticks are at least one second";
}

TEST_F(commands, HelpListsEveryCommand) {
    os9_result result = run({"help"});
    EXPECT_EQ(result.exit_status, 0);
    for (const std::string& name : command_names())
        EXPECT_NE(result.out.find("\n  " + name + " "), std::string::npos) << name;
}

// The command line of the demo: a pipe through tee into a file, the file
// listed and deleted, so that it runs again and again.
TEST_F(commands, TheDemoLineRunsTwiceInARow) {
    for (int time = 0; time < 2; time++) {
        // One "hello" comes from tee and one from list. tee refuses an existing file, so the
        // second round works only because del removed it.
        os9_result result = run({"shell", "echo hello ! tee out; list out; del out"});
        EXPECT_EQ(result.out, "hello\nhello\n") << time;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_FALSE(session.work.exists("out"));
    }
}

// A command given too little or what it cannot take says how it is used, on
// the standard error, and does nothing else.
TEST_F(commands, WrongParametersGiveTheUsageLine) {
    // Some usages stop before the line end because only the start of the message is compared.
    // "100" does not fit in a byte, and 70000 exceeds 65535, the largest 16-bit number.
    struct {
        std::vector<std::string> arguments;
        std::string usage;
    } cases[] = {
        {{"list", "-?"}, "Use: list [<path> ...]\n"},
        {{"merge", "-?"}, "Use: merge <path> [<path> ...]\n"},
        {{"copy", "-?"}, "Use: copy <from> <to>\n"},
        {{"copy", "data", "-?"}, "Use: copy <from> <to>\n"},
        {{"makdir", "-?"}, "Use: makdir <path> [<path> ...]\n"},
        {{"tee", "-?"}, "Use: tee [<path> ...]"},
        {{"tee", "made", "-?"}, "Use: tee [<path> ...]"},
        {{"tee", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"},
         "Use: tee [<path> ...]"},
        {{"dir", "-?"}, "Use: dir [-e] [-x] [<directory>]\n"},
        {{"date", "tt"}, "Use: date [-t]\n"},
        {{"merge"}, "Use: merge <path> [<path> ...]\n"},
        {{"copy", "data"}, "Use: copy <from> <to>\n"},
        {{"del"}, "Use: del [-x] <path> [<path> ...]\n"},
        {{"del", "-q", "data"}, "Use: del [-x] <path> [<path> ...]\n"},
        {{"makdir"}, "Use: makdir <path> [<path> ...]\n"},
        {{"dir", "-q"}, "Use: dir [-e] [-x] [<directory>]\n"},
        {{"dir", "one", "two"}, "Use: dir [-e] [-x] [<directory>]\n"},
        {{"date", "-q"}, "Use: date [-t]\n"},
        {{"display"}, "Use: display <hex> [<hex> ...]"},
        {{"display", "4G"}, "Use: display <hex> [<hex> ...]"},
        {{"display", "100"}, "Use: display <hex> [<hex> ...]"},
        {{"sleep"}, "Use: sleep <ticks>\n"},
        {{"sleep", "x"}, "Use: sleep <ticks>\n"},
        {{"sleep", "70000"}, "Use: sleep <ticks>\n"},
        {{"sleep", "10", "20"}, "Use: sleep <ticks>\n"},
    };
    session.work.write("data", "kept");
    for (const auto& c : cases) {
        os9_result result = run(c.arguments);
        EXPECT_EQ(result.err.substr(0, c.usage.size()), c.usage) << c.arguments[0];
        EXPECT_EQ(result.out, "") << c.arguments[0];
        // A usage message is not counted as an error: the status stays 0.
        EXPECT_EQ(result.exit_status, 0) << c.arguments[0];
    }
    EXPECT_EQ(session.work.read("data"), "kept");
    // tee has to look through all its parameters first; in "made -?" the good name comes before
    // the bad one.
    EXPECT_FALSE(session.work.exists("made")) << "no file is made before the usage line";
    EXPECT_FALSE(session.work.exists("1"));
}

} // namespace
