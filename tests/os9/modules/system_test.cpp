// One OS-9 system per run, through the real os9run: the run's module
// directory (load, link, unlink, mdir, a loaded module run by name), the
// terminal options a child sets lasting for its parent (tmode), the data
// area F$Fork gives and F$Mem changes, F$PrsNam on directory entries, open
// or create with the same X, SS.Ready, F$Sleep in ticks, directories
// dated and the OS-9 root as /dd, and the signals of the keyboard and of
// the runner's end reaching the right processes.
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/os9_root.h"

namespace {

// A file's bytes, as many as could be read: a /proc file of a process that
// ends meanwhile fails its read (ESRCH), which a stream would throw for.
std::string file_bytes(const std::string& path) {
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY);
    // A file that cannot be opened reads as empty; gone relies on this for a process that has left
    // /proc.
    if (fd < 0) return bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    close(fd);
    return bytes;
}

// The host processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        // Process directories are the entries of /proc named by digits alone.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = file_bytes(entry.path() / "stat");
        // The command name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one: in "12 (a) b) S 7" the scan starts at " S 7" and
        // gives state S, parent 7.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        // A zombie has already ended and just waits to be reaped, so it does not count as a child.
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid &&
            state != 'Z')
            found.push_back(std::stoi(name));
    }
    return found;
}

// Output with its line ends as "\n" however the run ends lines on a pipe.
std::string lines(const std::string& text) {
    std::string plain;
    // A '\r' before '\n' is dropped and a lone one becomes '\n', also at the very end: "a\r\nb\r"
    // gives "a\nb\n".
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\r') {
            plain += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            plain += '\n';
        }
    }
    return plain;
}

bool gone(pid_t pid) {
    std::string stat = file_bytes("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    // The state letter comes one space after the last ')'. A zombie counts as gone, as an orphan
    // may wait a while for its new parent to reap it.
    return stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z');
}

// The host children of pid once there are count of them (10 s at most).
std::vector<pid_t> wait_for_children(pid_t pid, size_t count) {
    std::vector<pid_t> found;
    // 500 tries of 20 ms. When time runs out the last list is returned whatever its size, so
    // callers check it; a count of 0 waits until no child is left.
    for (int i = 0; i < 500 && (found = children_of(pid)).size() != count; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return found;
}

// Ctrl-C until the shell prompts again: the first may come before the shell
// waits for its command (and so hands the keyboard on), which a loaded
// machine makes likely.
bool interrupt_until_prompt(pty_session& terminal) {
    // Callers clear screen first, so that an older prompt is not taken for the answer to the
    // Ctrl-C.
    for (int attempt = 0; attempt < 10; attempt++) {
        terminal.type("\x03");
        if (terminal.expect("OS9: ", 1000)) return true;
    }
    return false;
}

class SystemTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so modules installed and files
    // written by one are not seen by the next.
    os9_session session{MODULES_DIR};

    void SetUp() override {
        for (const char* module : {"sys_forker", "sys_mem", "sys_names", "sys_create", "sys_ready",
                                   "sys_late", "sys_options", "term_stat", "term_key"})
            session.install(module);
        for (const char* command : {"shell", "load", "link", "unlink", "mdir", "tmode"})
            bundle(command);
    }
    // A command of the OS-9 root that comes with os9run.
    void bundle(const std::string& command) const {
        session.root.write("CMDS/" + command,
                           file_bytes(std::string(BUNDLED_CMDS) + "/" + command));
    }
    // The module file params (it writes its parameters) outside CMDS.
    std::string module_outside() const {
        // The file is named differently from its module and lies outside CMDS, so the name params
        // can be found only while the module is loaded.
        session.work.write("greeter", file_bytes(std::string(MODULES_DIR) + "/params"));
        return session.work.file("greeter");
    }
};

TEST_F(SystemTest, ALoadedModuleIsInTheDirectoryOfEveryProcessOfTheRun) {
    // The links of params go from 1 after load to 2 after link, back to 1 after the first unlink,
    // and the second unlink removes it. So "params hello" runs from the module directory, and
    // "params gone" must fail.
    std::string file = module_outside();
    os9_result result =
        session.run({"shell", "load " + file +
                                  "; params hello; mdir; link params; mdir -e; unlink params; "
                                  "mdir -e; unlink params; mdir; params gone"});
    // Where the bundled shell and mdir sit and how long they are changes
    // with the commands' sources: only params's row is fixed.
    std::string listed = lines(result.out);
    for (const char* bundled : {" shell\n", " mdir\n"})
        for (size_t end = listed.find(bundled); end != std::string::npos;
             end = listed.find(bundled, end + 1)) {
            // The start of the row that holds the name; with no newline before it, npos + 1 gives
            // 0.
            size_t row = listed.rfind('\n', end) + 1;
            // Address and size fill the first nine characters of a long row, as in "F900 0025",
            // and " 11 81" follows them. The short listing has no such text there and stays as it
            // is. The replacement is nine characters too, so end still points at the same name.
            if (listed.compare(row + 9, 6, " 11 81") == 0) listed.replace(row, 9, "addr size");
        }
    EXPECT_EQ(listed, "hello\n"
                                 "  Module directory\n"
                                 "shell           mdir            params\n"
                                 "  Module directory\n"
                                 "Addr Size Ty At  Links Name\n"
                                 "---- ---- -- -- ------ ---------\n"
                                 "addr size 11 81     1 shell\n"
                                 "addr size 11 81     1 mdir\n"
                                 "F900 0025 11 81     2 params\n"
                                 "  Module directory\n"
                                 "Addr Size Ty At  Links Name\n"
                                 "---- ---- -- -- ------ ---------\n"
                                 "addr size 11 81     1 shell\n"
                                 "addr size 11 81     1 mdir\n"
                                 "F900 0025 11 81     1 params\n"
                                 "  Module directory\n"
                                 "shell           mdir\n")
        << result.out;
    // Once unlinked it is gone: the name is looked for in CMDS again.
    EXPECT_EQ(lines(result.err), "shell: params: ERROR #216 - Path Name Not Found\n");
}

TEST_F(SystemTest, TheModuleCommandsNameWhatFailed) {
    os9_result link = session.run({"shell", "link nosuch"});
    // Position 0 asks that the message open the error output; what follows it is left free.
    EXPECT_EQ(lines(link.err).find("link: nosuch: ERROR #221 - Module Not Found\n"), 0u)
        << link.err;
    os9_result load = session.run({"load", "/dd/nosuch"});
    EXPECT_EQ(lines(load.err).find("load: /dd/nosuch: ERROR #216 - Path Name Not Found\n"), 0u)
        << load.err;
    // Run without the shell, the command's own status reaches the test: the number of the OS-9
    // error.
    EXPECT_EQ(load.exit_status, 216);
    for (const char* command : {"load", "link", "unlink", "tmode -?"}) {
        os9_result usage = session.run({"shell", command});
        EXPECT_EQ(usage.err.find("Use: "), 0u) << command << usage.err;
    }
    os9_result bad = session.run({"tmode", "pag=1x"});
    EXPECT_EQ(lines(bad.err).find("tmode: pag=1x: ERROR #235 - Bad Name\n"), 0u) << bad.err;
    EXPECT_EQ(bad.exit_status, 235);
}

TEST_F(SystemTest, ForkGivesTheDataAreaAskedForAndMemChangesIt) {
    struct example {
        const char* pages;
        std::string out;
    };
    // In the rows that succeed, top lies 0900 above size: a000 ends at a900, and grown by 1000 it
    // is b000 ending at b900. A request of f8 pages would end at 10100. Even 00 pages give one
    // page, 0100.
    const example cases[] = {
        {"00", "size 0100\ntop 0a00\nsize 1100\ntop 1a00\nerror cf\nsize 0100\ntop 0a00\n"
               "child status 00\n"},
        {"a0", "size a000\ntop a900\nsize b000\ntop b900\nerror cf\nsize 0100\ntop 0a00\n"
               "child status 00\n"},
        {"f8", "fork error ed\n"}, // more than the memory below $FA00
    };
    for (const example& c : cases) {
        os9_result result = session.run({"sys_forker", std::string(c.pages) + " sys_mem"});
        EXPECT_EQ(lines(result.out), c.out) << c.pages;
        // A refused fork is reported in the output, and sys_forker still ends with 0.
        EXPECT_EQ(result.exit_status, 0) << c.pages;
    }
}

TEST_F(SystemTest, PrsNamParsesDirectoryEntriesWhole) {
    session.work.write("A", "");
    session.work.write("CMDS", "");
    session.work.write("x-y.z", "");
    std::filesystem::create_directory(session.work.file("my-project"));
    os9_result result = session.run({"sys_names"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // The number is the length of the name in hex, so my-project with its ten characters shows 0a.
    // The whole listing is compared, so any further file in the work directory would change it.
    EXPECT_EQ(lines(result.out), "02 ..\n01 .\n01 A\n04 CMDS\n0a my-project\n05 x-y.z\n");
}

TEST_F(SystemTest, OpenOrCreateAndCreateOrReplaceWithTheSameX) {
    for (const char* how : {"o", "r"}) {
        // Both rounds start without the file, so the first run has to create it and the second
        // meets one that exists.
        std::filesystem::remove(session.work.file("new"));
        os9_result made = session.run({"sys_create", std::string(how) + " new"});
        EXPECT_EQ(made.exit_status, 0) << how << made.err;
        EXPECT_EQ(session.work.read("new"), "made\r") << how;
        session.work.write("new", "old contents");
        os9_result again = session.run({"sys_create", std::string(how) + " new"});
        EXPECT_EQ(again.exit_status, 0) << how << again.err;
    }
    // Looks at the last round, r: the twelve old bytes are gone and not just overwritten at the
    // front. For o the second run is asked only to succeed.
    EXPECT_EQ(session.work.read("new"), "made\r") << "replaced";
}

TEST_F(SystemTest, ReadyCountsWaitingBytesOnAPipeAndIsNoServiceOnAFile) {
    os9_result pipe = session.run({"sys_ready"}, "abc\n");
    // The four bytes of "abc\n" wait on the pipe, and 61 is the code of 'a' in hex. The same bytes
    // in a file give d0, which is 208.
    EXPECT_EQ(lines(pipe.out), "waiting\nready 04\ngot 61\n");
    os9_result file = session.run({"sys_ready"}, "abc\n", input_kind::file);
    EXPECT_EQ(lines(file.out), "waiting\nerror d0\n");
}

TEST_F(SystemTest, ReadyOnATerminalCountsKeysTypedWithoutEnter) {
    pty_session terminal;
    if (!terminal.start(session, {"sys_ready"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("waiting"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(terminal.screen.find("ready"), std::string::npos) << "246 while nothing is typed";
    // No Enter follows, so a terminal still in line mode would hold the key back and the program
    // would see nothing.
    terminal.type("q");
    ASSERT_TRUE(terminal.expect("got 71")) << terminal.screen;
    // Looked for without waiting: the count is printed before the key, so it is on the screen once
    // "got 71" is.
    EXPECT_NE(terminal.screen.find("ready 01"), std::string::npos) << terminal.screen;
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(SystemTest, SleepCountsTicksOfTheSixtyHertzClock) {
    auto begin = std::chrono::steady_clock::now();
    os9_result second = session.run({"sys_late", "n"});
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(lines(second.out), "x 0000\nlate done\n");
    // Only a lower bound, since a busy machine may take longer; a little under a second leaves
    // room for rounding.
    EXPECT_GE(took.count(), 0.95) << "60 ticks are a second";
    os9_result slice = session.run({"sys_late", "y"});
    EXPECT_EQ(lines(slice.out), "x 0000\nlate done\n") << "X = 1 gives up the time slice";
}

TEST_F(SystemTest, ADirectoryOpenedForWritingIsDated) {
    std::filesystem::create_directory(session.work.file("folder"));
    // The first entry is the access time, the second the modification time. Set far in the past,
    // it makes a new date show at once, without waiting for the clock to move on.
    const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, session.work.file("folder").c_str(), old_times, 0);
    session.install("dirs_touch");
    // WRITE. without DIR. on a directory is refused; with it, the date changes.
    os9_result refused = session.run({"dirs_touch", "folder"});
    EXPECT_NE(refused.exit_status, 0);
    struct stat info {};
    stat(session.work.file("folder").c_str(), &info);
    // The refused open must leave the date alone; otherwise the later check could pass because of
    // it.
    EXPECT_EQ(info.st_mtime, 1000000000);
    session.install("sys_touchdir");
    os9_result touched = session.run({"sys_touchdir", "folder"});
    EXPECT_EQ(touched.exit_status, 0) << touched.err;
    stat(session.work.file("folder").c_str(), &info);
    EXPECT_GT(info.st_mtime, 1000000000);
}

TEST_F(SystemTest, InsideTheOs9RootTheDataDirectoryIsOnDd) {
    session.install("dirs_pwd");
    session.root.write("Projects/inner/file", "x");
    os9_result inside = session.run({"dirs_pwd", session.root.file("Projects/inner")});
    EXPECT_EQ(inside.exit_status, 0) << inside.err;
    // What follows the root's host path is put after /dd; for the root itself nothing follows, not
    // even a slash.
    EXPECT_EQ(lines(inside.out), "/dd/Projects/inner\n");
    os9_result top = session.run({"dirs_pwd", session.root.path()});
    EXPECT_EQ(lines(top.out), "/dd\n") << "the root is the top of /dd";
}

TEST_F(SystemTest, TerminalOptionsAChildSetsLastForTheRun) {
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.type("tmode .0 pag=10 upc int=7\n");
    ASSERT_TRUE(terminal.expect("OS9: ", 10000));
    size_t shown = terminal.screen.size();
    // A second tmode is a new process, so it can show these values only if they outlived the child
    // that set them.
    terminal.type("tmode .0\n");
    // Upper case only: what the shell reads and what tmode writes.
    ASSERT_TRUE(terminal.expect("PAG=10", 10000)) << terminal.screen;
    ASSERT_TRUE(terminal.expect("INT=07")) << terminal.screen;
    // Read from the host terminal itself: the option has to reach the real driver and not just the
    // run's own record of it.
    EXPECT_EQ(terminal.attributes().c_cc[VINTR], 7) << "the interrupt key is the one set";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.screen.erase(0, shown);
    terminal.type("tmode .0 -upc int=3\n");
    ASSERT_TRUE(terminal.expect("OS9: "));
    // Ctrl-D is the end of input, on which the shell leaves and finish can reap it.
    terminal.type("\x04");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored()) << "given back as it was found";
}

TEST_F(SystemTest, OptionsAChildSetsOnAnInheritedFileOrPipeAreItsParents) {
    // Input comes from a file while output is captured through a pipe, so one run covers both
    // kinds of path.
    os9_result result = session.run({"sys_options"}, "x\n", input_kind::file);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(lines(result.out), "pag 21\npag 21\n") << "path 0 a file, path 1 a pipe";
}

TEST_F(SystemTest, SingleKeysAreEchoedAsThemselves) {
    pty_session terminal;
    if (!terminal.start(session, {"term_key", "0", "1"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("key? "));
    // Marks where the echo of the key begins, so the search below skips what was shown before it.
    size_t typed = terminal.screen.size();
    terminal.type("\r");
    ASSERT_TRUE(terminal.expect("got 0d"));
    // With ECHOCTL on, a terminal shows a carriage return that it does not translate as "^M"; the
    // program must get 0d without that appearing.
    EXPECT_EQ(terminal.screen.find("^M", typed), std::string::npos) << terminal.screen;
    terminal.type("q");
    ASSERT_TRUE(terminal.finish());
}

TEST_F(SystemTest, CtrlCAtThePromptLeavesABackgroundJobRunning) {
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.type("sys_late w &\n");
    ASSERT_TRUE(terminal.expect("OS9: "));
    // The shell is the process started on the terminal, so its one host child is the background
    // job.
    std::vector<pid_t> running = wait_for_children(terminal.child, 1);
    ASSERT_EQ(running.size(), 1u);
    terminal.screen.clear();
    terminal.type("\x03");
    ASSERT_TRUE(terminal.expect("OS9: ")) << terminal.screen;
    // Gives a wrongly sent signal time to end the job; without the pause the next check could pass
    // too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Compares process ids and not just the number, so a job that was ended and replaced would be
    // noticed.
    EXPECT_EQ(children_of(terminal.child), running) << "the background job lives on";
    // w waits for it; Ctrl-C now reaches it, as the shell waiting hands the
    // keyboard on.
    terminal.type("w\n");
    // Time for the shell to read w and start waiting; interrupt_until_prompt covers a slower
    // machine by repeating the key.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    terminal.screen.clear();
    EXPECT_EQ(children_of(terminal.child).size(), 1u);
    EXPECT_TRUE(interrupt_until_prompt(terminal)) << terminal.screen;
    // The prompt may come back a moment before the host process has left, hence the wait for no
    // children.
    EXPECT_TRUE(wait_for_children(terminal.child, 0).empty());
    // The checks above let the test go on when they fail, so a job that survived is ended here and
    // does not outlive the test.
    for (pid_t pid : running)
        kill(pid, SIGKILL);
    terminal.type("\x04");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(SystemTest, CtrlCEndsTheForegroundCommandThatDoesNotUseTheTerminal) {
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.type("sys_late w\n");
    // The command has to be running before the first Ctrl-C, or the key would merely meet the
    // shell at its prompt.
    ASSERT_EQ(wait_for_children(terminal.child, 1).size(), 1u);
    terminal.screen.clear();
    ASSERT_TRUE(interrupt_until_prompt(terminal)) << terminal.screen;
    EXPECT_TRUE(wait_for_children(terminal.child, 0).empty());
    terminal.type("\x04");
    ASSERT_TRUE(terminal.finish());
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(SystemTest, SigtermOfTheRunnerEndsEveryProcessOfTheRun) {
    for (int host_signal : {SIGTERM, SIGHUP}) {
        pty_session terminal;
        if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
        ASSERT_TRUE(terminal.expect("OS9: "));
        terminal.type("sys_late w &\n");
        ASSERT_TRUE(terminal.expect("OS9: "));
        terminal.type("sys_late w\n");
        // One job in the background and one in the foreground. Their ids are noted now because
        // children_of cannot find them later: once the runner ends, orphans have another parent.
        std::vector<pid_t> running = wait_for_children(terminal.child, 2);
        ASSERT_EQ(running.size(), 2u);
        // A single process id, so the signal goes to the runner alone and not to its process
        // group; the two jobs can end only if the runner sees to it.
        kill(terminal.child, host_signal);
        ASSERT_TRUE(terminal.finish());
        EXPECT_EQ(terminal.signal, host_signal);
        // Up to 2 s, as the jobs may end shortly after the runner that finish has already reaped.
        for (int i = 0; i < 100; i++) {
            bool all_gone = true;
            for (pid_t pid : running)
                all_gone = all_gone && gone(pid);
            if (all_gone) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (pid_t pid : running) {
            EXPECT_TRUE(gone(pid)) << "no orphan left";
            // Ends a job that failed the check, so that it cannot disturb the round for the next
            // signal.
            kill(pid, SIGKILL);
        }
        EXPECT_TRUE(terminal.attributes_restored());
    }
}

} // namespace
