// The run's system area: the module directory's links, runners, revisions
// and bounds (full is refused, never overrun), and a process forked from
// the test sharing it.
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "os9/kernel/system_area.h"
#include "tests/os9/kernel/module_builder.h"

namespace {

// Each test works on the one area that system_area::run() returns, so it is cleared before and
// after: a module left behind would take slots and room, or gain links, in the next test.
class system_area_test : public ::testing::Test {
protected:
    system_area& area = system_area::run();
    void SetUp() override { area.clear(); }
    void TearDown() override { area.clear(); }

    // 0x81 and 0x82 differ only in the low bits, which decide below which module is the newer;
    // body sets how much room the module takes.
    static std::vector<uint8_t> named(const std::string& name, uint8_t revision = 0x81,
                                      size_t body = 1) {
        return build_module({.name = name,
                             .body = std::vector<uint8_t>(body, 0x39),
                             .attributes_revision = revision});
    }
    // Gives the module's serial, or 0 when it is refused. With runner 0 the call adds a plain
    // link; with a process id it adds that runner.
    uint32_t enter(const std::vector<uint8_t>& module, pid_t runner = 0) {
        return area.enter(module.data(), static_cast<uint32_t>(module.size()), runner);
    }
    int links(const char* name) {
        return area.find(name, static_cast<int>(std::string(name).size())).links;
    }
};

TEST_F(system_area_test, LinksAndRunnersCountUntilTheModuleIsGone) {
    uint32_t serial = enter(named("Tool"));
    ASSERT_NE(serial, 0u);
    EXPECT_EQ(area.find("tool", 4).serial, serial) << "names in lower case";
    EXPECT_EQ(enter(named("TOOL")), serial) << "the same name gains a link";
    EXPECT_EQ(links("tool"), 2);
    EXPECT_EQ(enter(named("tool"), getpid()), serial);
    EXPECT_EQ(links("tool"), 3) << "a runner counts as a link";
    // Two of the three counts came from entering without a runner, so two unlinks leave just the
    // runner's.
    area.unlink(serial);
    area.unlink(serial);
    EXPECT_EQ(links("tool"), 1);
    area.drop_runner(serial, getpid());
    EXPECT_EQ(area.find("tool", 4).serial, 0u) << "no links, no runners: gone";
    EXPECT_FALSE(area.link(serial));
}

TEST_F(system_area_test, AHigherRevisionReplacesTheModule) {
    uint32_t first = enter(named("tool", 0x81));
    // The body of 5 bytes tells this module from the first, yet the old serial comes back.
    EXPECT_EQ(enter(named("tool", 0x81, 5)), first) << "same revision: the first stays";
    uint32_t second = enter(named("tool", 0x82, 5));
    EXPECT_NE(second, first);
    EXPECT_EQ(area.find("tool", 4).serial, second);
    std::vector<uint8_t> copy(named("tool", 0x82, 5).size());
    ASSERT_TRUE(area.copy(second, copy.data(), static_cast<uint32_t>(copy.size())));
    EXPECT_EQ(copy, named("tool", 0x82, 5));
    EXPECT_FALSE(area.copy(first, copy.data(), static_cast<uint32_t>(copy.size())));
}

TEST_F(system_area_test, AFullDirectoryOrRoomIsRefused) {
    // Each name must differ, since a repeated name would gain a link and take no new slot.
    for (int i = 0; i < system_area::module_slots; i++)
        ASSERT_NE(enter(named("m" + std::to_string(i))), 0u) << i;
    EXPECT_EQ(enter(named("onemore")), 0u) << "every slot in use";
    area.clear();
    // Modules of 60000 bytes: four fit the 256 KiB room, the fifth does not.
    int entered = 0;
    // Four bodies take 240000 of 262144 bytes; the 22144 left cannot hold another 60000.
    for (int i = 0; i < 6; i++)
        entered += enter(named("big" + std::to_string(i), 0x81, 60000)) != 0;
    EXPECT_EQ(entered, 4);
    area.unlink(area.find("big1", 4).serial);
    EXPECT_NE(enter(named("small", 0x81, 100)), 0u) << "the freed stretch is used again";
    EXPECT_EQ(enter(named("x", 0x81, 0)), enter(named("x", 0x81, 0)));
}

TEST_F(system_area_test, AModuleWithoutANameIsNotEntered) {
    std::vector<uint8_t> module = named("tool");
    // High byte first, this makes the offset 0x7F00, or 32512, far past the end of so small a
    // module.
    module[4] = 0x7F; // the name offset beyond the module
    module[5] = 0x00;
    EXPECT_EQ(enter(module), 0u);
    EXPECT_EQ(area.enter(module.data(), 5, 0), 0u) << "shorter than a header";
}

TEST_F(system_area_test, AForkedProcessSharesTheDirectory) {
    pid_t child = fork();
    // _exit skips TearDown in the child, whose clear() would empty the shared directory before the
    // parent looks.
    if (child == 0) _exit(enter(named("fromchild")) != 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(links("fromchild"), 1);
    // A runner that ended is no longer counted.
    child = fork();
    // getpid() is called in the child, so the runner entered is a process that has ended by the
    // time waitpid returns.
    if (child == 0) _exit(enter(named("ran"), getpid()) != 0 ? 0 : 1);
    waitpid(child, &status, 0);
    // The ended runner still counts here; only forget_ended_runners takes it off, and with it the
    // module.
    EXPECT_EQ(links("ran"), 1);
    area.forget_ended_runners();
    EXPECT_EQ(area.find("ran", 3).serial, 0u);
}

} // namespace
