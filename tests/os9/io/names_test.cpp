// Path-name conversion, the device table and the choice of device.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os9/io/devdrvr.h"
#include "os9/io/devunix.h"
#include "tests/os9/io/io_fixture.h"

namespace {

class IoMakePath : public io_test {
protected:
    char result[600]; // 512 for the conversion, the rest to see any overrun

    // A fixed data directory replaces the scratch path, so the expected strings can be written out
    // in full.
    void SetUp() override {
        io_test::SetUp();
        strcpy(m->names.data_dir, "/home/u/work");
    }

    // Unlike put_name this adds no CR, so each case supplies its own ending or none. The result is
    // filled with "#" first, which makes bytes that the conversion did not write recognisable.
    uint16_t convert(uint16_t address, std::string_view bytes, int use_exec_dir) {
        put_bytes(address, bytes);
        memset(result, '#', sizeof result);
        return m->make_path(m->memory + address, result, use_exec_dir);
    }
};

// count is how far the conversion moved through the source, not the length of the path. Spaces
// before and after the name are included and the character that ends it is not: "  notes.txt"
// gives 2 + 9 = 11, and "/tmp/a b" gives 6 + 1 = 7.
struct conversion {
    const char* bytes;
    int use_exec_dir;
    const char* full_path;
    int count;
};

TEST_F(IoMakePath, ConvertsTheWorkedExamplesAndEndsNamesWhereTheRulesSay) {
    // A name whose last character has bit 7 set is counted differently: "shel\xec" yields the full
    // "shell", but the count stays at 4, on that last character. An empty name yields the
    // directory with its slash and a count of 0.
    const conversion cases[] = {
        {"shell\r", 1, "/dd/CMDS/shell", 5},
        {"  notes.txt\r", 0, "/home/u/work/notes.txt", 11},
        {"/term\r", 0, "/term", 5},
        {"/tmp/a b", 0, "/tmp/a", 7},
        {"\r", 0, "/home/u/work/", 0},
        {"foo-bar\r", 0, "/home/u/work/foo-bar", 7},
        {"foo,bar\r", 0, "/home/u/work/foo", 3},
        {"shel\xec  x\r", 0, "/home/u/work/shell", 4}, // bit 7 ends it, spaces stay
        {"out;echo x\r", 0, "/home/u/work/out", 3},
        {"a<b\r", 0, "/home/u/work/a", 1},
        {"a>b\r", 0, "/home/u/work/a", 1},
        {"a,b\r", 0, "/home/u/work/a", 1},
        {"Mixed.Case/Sub_1\r", 0, "/home/u/work/Mixed.Case/Sub_1", 16},
        {"x  \r", 1, "/dd/CMDS/x", 3},
    };
    for (const conversion& c : cases) {
        EXPECT_EQ(convert(0x1000, c.bytes, c.use_exec_dir), c.count) << c.bytes;
        EXPECT_STREQ(result, c.full_path) << c.bytes;
    }
}

// Other data directories get a slash between them and the name. Doing the same for "/" would give
// "//etc/hostname".
TEST_F(IoMakePath, TheHostRootAsDataDirectoryGetsNoSecondSlash) {
    strcpy(m->names.data_dir, "/");
    EXPECT_EQ(convert(0x1000, "etc/hostname\r", 0), 12);
    EXPECT_STREQ(result, "/etc/hostname");
}

// This pointer lies outside the machine's memory, so neither a CR nor the end of the image can
// stop the scan, only the zero.
TEST_F(IoMakePath, TakesHostStringsUpToTheirZero) {
    EXPECT_EQ(m->make_path(reinterpret_cast<const uint8_t*>("shell"), result, 1), 5);
    EXPECT_STREQ(result, "/dd/CMDS/shell");
}

TEST_F(IoMakePath, StopsAtTheEndOfTheMemoryImage) {
    // 0xFFF0 + 16 is exactly the end of the 64K image, so these names have no terminator and the
    // scan must stop by address. The two cases below reach the same end while skipping leading
    // spaces and right after a lone slash.
    EXPECT_EQ(convert(0xFFF0, std::string(16, 'a'), 0), 16);
    EXPECT_EQ(std::string(result), "/home/u/work/" + std::string(16, 'a'));

    EXPECT_EQ(convert(0xFFF8, std::string(8, ' '), 0), 8);
    EXPECT_STREQ(result, "/home/u/work/");

    EXPECT_EQ(convert(0xFFFF, "/", 0), 1);
    EXPECT_STREQ(result, "/");
}

TEST_F(IoMakePath, LeavesTheResultEmptyWhenTheNameDoesNotFit) {
    // The slash and 510 letters make 511 characters, which with the closing zero fill the 512
    // bytes exactly. One more letter empties the result, yet the count still covers the whole
    // name, 512.
    std::string fits = "/" + std::string(510, 'n');
    EXPECT_EQ(convert(0x1000, fits + "\r", 0), 511);
    EXPECT_EQ(std::string(result), fits);

    EXPECT_EQ(convert(0x1000, fits + "n\r", 0), 512);
    EXPECT_STREQ(result, "");
    EXPECT_EQ(std::string(result + 512, 88), std::string(88, '#')) << "nothing past 512 bytes";

    // Here the directory alone is too long, so even a name of one letter yields an empty result.
    // data_dir must have room for these 601 characters and their zero.
    std::string long_dir = "/" + std::string(600, 'd');
    strcpy(m->names.data_dir, long_dir.c_str());
    EXPECT_EQ(convert(0x1000, "f\r", 0), 1);
    EXPECT_STREQ(result, "");
}

class IoFindDevice : public io_test {
protected:
    // Returns the part of path after the device name, or null when no device matches. Cutting by
    // the length of dev_name works whatever the letter case of path.
    const char* relative(const char* path) {
        devdrvr* device = m->find_device(path);
        return device ? path + strlen(device->dev_name) : nullptr;
    }
};

TEST_F(IoFindDevice, BuildsTheTableInItsOrder) {
    ASSERT_GE(m->names.ndevices, 6);
    const char* fixed[] = {"/term", "/dd", "/h0", "/d0", "/d1", "/pipe"};
    for (int slot = 0; slot < 6; slot++)
        EXPECT_STREQ(m->names.devices[slot]->dev_name, fixed[slot]);
    // The four disk names in slots 1 to 4 share one host directory. static_cast checks nothing, so
    // the loop must stay within slots that hold a devunix.
    for (int slot = 1; slot <= 4; slot++)
        EXPECT_STREQ(static_cast<devunix*>(m->names.devices[slot])->host_path, root.c_str());
    EXPECT_STREQ(m->names.exec_dir, "/dd/CMDS");
    EXPECT_FALSE(m->names.root_missing);

    bool has_tmp = false;
    // From slot 6 on, a device has the same name as the host directory it stands for. stat follows
    // links, so a link to a directory passes as well.
    for (int slot = 6; slot < m->names.ndevices; slot++) {
        const char* name = m->names.devices[slot]->dev_name;
        EXPECT_STREQ(static_cast<devunix*>(m->names.devices[slot])->host_path, name);
        EXPECT_NE(name[1], '.');
        struct stat info;
        EXPECT_TRUE(stat(name, &info) == 0 && S_ISDIR(info.st_mode)) << name;
        has_tmp = has_tmp || strcmp(name, "/tmp") == 0;
    }
    // This needs a host whose /tmp gets one of the 26 slots after the fixed six.
    EXPECT_TRUE(has_tmp);
}

TEST_F(IoFindDevice, FirstMatchWinsAndOnlyTheOs9DevicesIgnoreCase) {
    // Only the length of the device name is compared and no slash has to follow, so "/dd" takes
    // "/ddx/f" and leaves "x/f".
    EXPECT_EQ(m->find_device("/ddx/f"), m->names.devices[1]);
    EXPECT_STREQ(relative("/ddx/f"), "x/f");
    EXPECT_EQ(m->find_device("/DD/SYS/errmsg"), m->names.devices[1]);
    EXPECT_STREQ(relative("/DD/SYS/errmsg"), "/SYS/errmsg");
    EXPECT_EQ(m->find_device("/H0/x"), m->names.devices[2]);
    EXPECT_EQ(m->find_device("/D1"), m->names.devices[4]);
    EXPECT_EQ(m->find_device("/Term"), m->names.devices[0]);
    EXPECT_EQ(m->find_device("/PIPE"), m->names.devices[5]);
    EXPECT_STREQ(m->find_device("/tmp/x")->dev_name, "/tmp");
    EXPECT_EQ(m->find_device("no/slash"), nullptr);
    EXPECT_EQ(m->find_device("/no-such-top-dir/x"), nullptr);
    // The check makes sense only where the host has no /TMP of its own.
    if (!host_exists("/TMP")) {
        EXPECT_EQ(m->find_device("/TMP/x"), nullptr);
    }
}

TEST_F(IoFindDevice, SaysSoWhenTracing) {
    m->set_trace(1);
    testing::internal::CaptureStderr();
    m->find_device("/no-such-top-dir/x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No driver for /no-such-top-dir/x\n");
}

TEST_F(IoFindDevice, DiskNamesReachTheSameFiles) {
    write_host_file(root + "/CMDS/dir", "listing");
    for (const char* name : {"/dd/CMDS/dir", "/h0/cmds/DIR", "/d0/CMDS/dir", "/D1/CMDS/dir"}) {
        int path = open_ok(name, 1);
        EXPECT_EQ(read(path, 20), 0) << name;
        EXPECT_EQ(got(), "listing") << name;
        EXPECT_EQ(close(path), 0);
    }
}

// Environment variables changed for one test and put back afterwards.
class saved_environment {
public:
    // Whether a variable was set is kept apart from its text, because an empty variable and an
    // unset one must be put back differently.
    saved_environment() { save("OSNINEDIR"), save("HOME"); }
    ~saved_environment() {
        restore("OSNINEDIR", os9_dir_set, os9_dir);
        restore("HOME", home_set, home);
    }

private:
    bool os9_dir_set = false, home_set = false;
    std::string os9_dir, home;
    void save(const char* name) {
        const char* value = getenv(name);
        bool& set = strcmp(name, "HOME") == 0 ? home_set : os9_dir_set;
        std::string& kept = strcmp(name, "HOME") == 0 ? home : os9_dir;
        set = value != nullptr;
        kept = value ? value : "";
    }
    static void restore(const char* name, bool set, const std::string& value) {
        if (set)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
};

std::string disk_root(os9* machine) {
    return static_cast<devunix*>(machine->names.devices[1])->host_path;
}

TEST(IoDeviceTable, ChoosesTheRootFromOsninedirThenHome) {
    // The destructor puts both variables back however the test ends. Each machine below is built
    // after a change, since the root is chosen during construction.
    saved_environment environment;
    setenv("OSNINEDIR", "/opt/os9/", 1);
    setenv("HOME", "/home/u", 1);
    os9* machine = new os9();
    EXPECT_EQ(disk_root(machine), "/opt/os9/");
    release_machine(machine);

    setenv("OSNINEDIR", "", 1);
    machine = new os9();
    EXPECT_EQ(disk_root(machine), "/home/u/OS9") << "an empty OSNINEDIR counts as unset";
    EXPECT_FALSE(machine->names.root_missing);
    release_machine(machine);

    unsetenv("OSNINEDIR");
    machine = new os9();
    EXPECT_EQ(disk_root(machine), "/home/u/OS9");
    release_machine(machine);

    // With neither variable to go by, the machine is still built and keeps its six fixed devices,
    // but root_missing is set and the disks have an empty host path.
    unsetenv("HOME");
    machine = new os9();
    EXPECT_TRUE(machine->names.root_missing);
    EXPECT_EQ(disk_root(machine), "");
    EXPECT_GE(machine->names.ndevices, 6);
    release_machine(machine);
}

// The host's "/" is replaced by a directory of the test's making with chroot,
// in a child process; that needs the privilege to chroot.
bool with_host_root(const std::string& new_root, const std::function<bool(os9*)>& check) {
    return in_child([&] {
        // chroot leaves the current directory where it was, so chdir must follow. Any exit status
        // other than 0, such as 77, makes in_child return false.
        if (chroot(new_root.c_str()) != 0 || chdir("/") != 0) _exit(77);
        setenv("OSNINEDIR", "/", 1);
        os9* machine = new os9();
        return check(machine);
    });
}

bool can_chroot() {
    // Changing the root to "/" has no effect on the file tree but needs the same privilege, which
    // makes it a usable probe.
    return in_child([] { return chroot("/") == 0; });
}

TEST(IoDeviceTable, TakesHostTopLevelDirectoriesAndLinksToThem) {
    if (!can_chroot()) GTEST_SKIP() << "chroot is not permitted";
    scratch_directory top;
    mkdir((top.path() + "/alpha").c_str(), 0755);
    mkdir((top.path() + "/.hidden").c_str(), 0755);
    write_host_file(top.path() + "/plain", "not a directory");
    symlink("alpha", (top.path() + "/beta").c_str());
    symlink("missing", (top.path() + "/dangling").c_str());
    EXPECT_TRUE(with_host_root(top.path(), [](os9* machine) {
        bool alpha = false, beta = false;
        // Six fixed devices plus alpha and the link beta make 8. The hidden directory, the plain
        // file and the dangling link must not appear. The two flags accept either order.
        for (int slot = 6; slot < machine->names.ndevices; slot++) {
            std::string name = machine->names.devices[slot]->dev_name;
            alpha = alpha || name == "/alpha";
            beta = beta || name == "/beta";
            if (name != "/alpha" && name != "/beta") return false;
        }
        return machine->names.ndevices == 8 && alpha && beta;
    }));
}

TEST(IoDeviceTable, FillsItsThirtyTwoSlotsAndLeavesTheRestOut) {
    if (!can_chroot()) GTEST_SKIP() << "chroot is not permitted";
    scratch_directory top;
    for (int i = 0; i < 40; i++)
        mkdir((top.path() + "/dir" + std::to_string(i)).c_str(), 0755);
    // With six slots taken, 26 of the 40 directories fit and 14 are left out; which ones is not
    // checked. The loop covers the whole array, so an empty slot fails the test.
    EXPECT_TRUE(with_host_root(top.path(), [](os9* machine) {
        for (devdrvr* device : machine->names.devices)
            if (!device) return false;
        return machine->names.ndevices == 32;
    }));
}

} // namespace
