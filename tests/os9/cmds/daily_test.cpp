// os9run as a person uses it every day, through the real binary: its own
// options, a module run by its host path, the error lines that name what
// failed, line ends on pipes, files and terminals, the shell's statuses and
// built-ins, line editing with history on a terminal, and the everyday
// commands' output byte for byte.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/os9_root.h"
#include "tests/support/screen_model.h"

namespace {

// The line as it reads on a host pipe, ending in LF. A report that went into an OS-9 file ends in
// CR instead, so a test that reads such a file spells the text out.
std::string not_found(const std::string& who, const std::string& path) {
    return who + ": " + path + ": ERROR #216 - Path Name Not Found\n";
}

// os9run from the host directory given, with exactly the environment given;
// standard output into the file out_file when it is not empty, else a pipe.
os9_result run_with(const std::string& directory, const std::vector<std::string>& environment,
                    const std::vector<std::string>& arguments, const std::string& out_file = "") {
    return run_os9run(directory, environment, arguments, [&] {
        // O_TRUNC empties a file left by an earlier run, and 0644 is the mode of a new one, less
        // the umask. With out_file empty the function does nothing and standard output stays as
        // run_os9run set it up.
        if (!out_file.empty()) dup2(open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    });
}

// GoogleTest builds a new fixture for each test, so modules written into CMDS, files in the work
// directory and variables added to the environment do not reach the next test.
class daily : public ::testing::Test {
protected:
    os9_session session{MODULES_DIR};

    void SetUp() override {
        if (DIR* folder = opendir(MODULES_DIR)) {
            // readdir also gives "." and "..", in no fixed order. The test for a leading dot drops
            // these two together with hidden files, so that session.install gets plain module
            // names.
            while (dirent* entry = readdir(folder))
                if (entry->d_name[0] != '.') session.install(entry->d_name);
            closedir(folder);
        }
    }
    // The first argument is the command or an os9run option and the rest follow it, as on a host
    // command line. The input defaults to empty text.
    os9_result run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        return session.run(arguments, input);
    }
    // The bytes of an installed module. Tests write them back under another name or in another
    // place to get a runnable program there; echo serves well, because its output shows the
    // parameters it was given.
    std::string module(const std::string& name) const { return session.root.read("CMDS/" + name); }
};

// The text carries its own newline, since it is compared both as the beginning of the help on
// standard output and as the end of the error output after an unknown option.
const char usage_line[] = "usage: os9run [-h | --help | --version] [--] [command [argument ...]]\n";

TEST_F(daily, OptionsComeOnlyBeforeTheCommand) {
    for (const char* help : {"-h", "--help"}) {
        os9_result result = run({help});
        EXPECT_EQ(result.exit_status, 0) << help;
        // rfind with position 0 can match at the very start and nowhere else, so this is a test
        // for a prefix; the help text after the usage line may change freely.
        EXPECT_EQ(result.out.rfind(usage_line, 0), 0u) << help << result.out;
        EXPECT_NE(result.out.find("OS9RUN_HISTORY"), std::string::npos);
    }
    // An option that is not known stops the run before the command: the usage goes to standard
    // error and echo prints nothing.
    os9_result result = run({"--bogus", "echo", "x"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, std::string("os9run: unknown option --bogus\n") + usage_line);
    EXPECT_EQ(result.out, "");

    // The first word that is no option ends os9run's own options, so even -- is handed to echo
    // here and appears in its output.
    result = run({"echo", "-h", "--version", "--"});
    EXPECT_EQ(result.out, "-h --version --\n") << "after the command, all is the command's";
    result = run({"--", "echo", "-x"});
    EXPECT_EQ(result.out, "-x\n") << "-- ends the options";
    EXPECT_EQ(result.exit_status, 0);
    result = run({"-"});
    EXPECT_EQ(result.exit_status, 1) << "a lone - is no option os9run knows";
}

TEST_F(daily, TheTraceLevelIsExactlyZeroOneOrTwo) {
    // "01" and "1 " would both pass as 1 if the value were merely converted to a number; here they
    // must be refused, with the value repeated unchanged in the message.
    for (const char* bad : {"5", "abc", "01", "-1", "1 "}) {
        os9_session own{MODULES_DIR};
        own.install("echo");
        own.environment.push_back(std::string("OS9RUN_TRACE=") + bad);
        os9_result result = own.run({"echo", "x"});
        EXPECT_EQ(result.exit_status, 1) << bad;
        EXPECT_EQ(result.err, std::string("os9run: OS9RUN_TRACE is ") + bad + "; use 0, 1 or 2\n");
        EXPECT_EQ(result.out, "") << bad;
    }
    // The empty value is accepted along with the three levels, so a variable that is set but empty
    // does not stop a run.
    for (const char* good : {"0", "1", "2", ""}) {
        // A session of its own for each value, because push_back adds to the environment: in a
        // shared one the values of earlier rounds would still be there.
        os9_session own{MODULES_DIR};
        own.install("echo");
        own.environment.push_back(std::string("OS9RUN_TRACE=") + good);
        os9_result result = own.run({"echo", "x"});
        EXPECT_EQ(result.exit_status, 0) << good << result.err;
        // The output of the command stays the same at each level. Standard error is not compared,
        // only shown when the status is wrong.
        EXPECT_EQ(result.out, "x\n") << good;
    }
}

TEST_F(daily, AnEmptyOsninedirCountsAsUnset) {
    scratch_directory home;
    // With OSNINEDIR empty the root must be found as OS9 under HOME. The module lies nowhere but
    // in this scratch home and in the session's own root, which the environment below does not
    // name.
    home.write("OS9/CMDS/echo", module("echo"));
    os9_result result =
        run_with(session.work.path(), {"OSNINEDIR=", "HOME=" + home.path()}, {"echo", "from home"});
    EXPECT_EQ(result.out, "from home\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
}

TEST_F(daily, MessagesShowPathsWithoutDotSteps) {
    std::string root = session.root.path();
    // A longer spelling of the same directory: for a root /tmp/r it is /tmp/r/./CMDS/../. and the
    // message must still show /tmp/r/CMDS and /tmp/r.
    std::string roundabout = root + "/./CMDS/../.";
    // The command is given as ./nosuch, yet the message calls it nosuch: the dot step is dropped
    // from the command's name as well as from the root.
    os9_result result = run_with(session.work.path(), {"OSNINEDIR=" + roundabout}, {"./nosuch"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "ERROR #216 - Path Name Not Found\n"
                          "os9run: no module nosuch in " +
                              root + "/CMDS (the OS-9 root is " + root + ", from OSNINEDIR)\n");
}

// A module just assembled runs where it is, by a relative or absolute path,
// with its parameters; a bare name still comes from the execution directory.
TEST_F(daily, AModuleFileRunsByItsHostPath) {
    // The file is called greet while its content is the echo module, so the runs below show that
    // the path picks the file, whatever the module inside is called.
    session.work.write("mine/greet", module("echo"));
    os9_session empty{MODULES_DIR}; // no command in its CMDS at all
    // A slash anywhere makes the word a host path: "mine/greet" needs no leading ./ to be taken as
    // one.
    for (const std::string& path : {std::string("./mine/greet"), std::string("mine/greet"),
                                    session.work.file("mine/greet")}) {
        // The run starts in this fixture's work directory but takes the environment of the empty
        // session, so relative paths find the file while CMDS has nothing to offer.
        os9_result result =
            run_with(session.work.path(), empty.full_environment(), {path, "hello", "there"});
        EXPECT_EQ(result.out, "hello there\n") << path;
        EXPECT_EQ(result.exit_status, 0) << path << result.err;
    }
    os9_result result = run_with(session.work.path(), empty.full_environment(), {"greet"});
    EXPECT_EQ(result.exit_status, 1) << "a bare name is looked up in CMDS";
    result = run_with(session.work.path(), empty.full_environment(), {"./mine/nosuch"});
    // When os9run cannot start the command at all its status is 1, not the OS-9 error number; that
    // number becomes the status when a command has run and failed.
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err.rfind("ERROR #216 - Path Name Not Found\n", 0), 0u) << result.err;

    session.work.write("mine/text", "no module\n");
    result = run_with(session.work.path(), empty.full_environment(), {"./mine/text"});
    EXPECT_EQ(result.exit_status, 1);
    // The file exists, so there is no second line about a missing module, and the whole of
    // standard error can be compared.
    EXPECT_EQ(result.err, "ERROR #205 - Illegal Module Header\n");
}

// A command or the shell that reports its failure names itself, and os9run then adds nothing.
// After "exit 216" nobody has said a word, so os9run prints the error itself. Code 3 has no text,
// which leaves the space after the number at the end of the line.
TEST_F(daily, TheRunnerNamesAnErrorOnlyWhenNobodyDid) {
    struct {
        std::vector<std::string> arguments;
        std::string err;
        int status;
    } cases[] = {
        {{"list", "nosuch"}, not_found("list", "nosuch"), 216},
        {{"shell", "del nosuch"}, not_found("del", "nosuch"), 216},
        {{"shell", "exit 216"}, "ERROR #216 - Path Name Not Found\n", 216},
        {{"shell", "exit 3"}, "ERROR #3 \n", 3},
        {{"shell", "nosuch"}, not_found("shell", "nosuch"), 216},
        {{"shell", "list nosuch >>errors"}, "", 216}, // said into the file asked for
    };
    for (const auto& c : cases) {
        // The last case writes its report into the file errors, so standard error must stay empty:
        // os9run does not repeat what was said elsewhere. The file is read after the loop.
        os9_result result = run(c.arguments);
        EXPECT_EQ(result.err, c.err) << c.arguments[1];
        EXPECT_EQ(result.exit_status, c.status) << c.arguments[1];
    }
    EXPECT_EQ(session.work.read("errors"), "list: nosuch: ERROR #216 - Path Name Not Found\r");
}

// Paths 1 and 2 on a host pipe or file end lines with LF; files that OS-9
// programs write by name keep CR; a terminal gets CR LF.
TEST_F(daily, LinesEndWithLfOnHostPipesAndFilesAndCrLfOnATerminal) {
    // Both endings from one run: >kept is written with CR, and list sends the same bytes to the
    // host pipe, where CR arrives as LF.
    os9_result piped = run({"shell", "echo one; echo two >kept; list kept"});
    EXPECT_EQ(piped.out, "one\ntwo\n");
    EXPECT_EQ(session.work.read("kept"), "two\r");

    std::string out_file = session.work.file("host_out");
    // The host opens this file and passes it as standard output, so it is treated like a pipe and
    // ends with LF, unlike a file named in an OS-9 command line.
    os9_result filed =
        run_with(session.work.path(), session.full_environment(), {"echo", "to a file"}, out_file);
    EXPECT_EQ(filed.exit_status, 0) << filed.err;
    EXPECT_EQ(session.work.read("host_out"), "to a file\n");

    pty_session terminal;
    // A host that gives no pseudo-terminal skips the rest of the test. The checks for pipe and
    // file come first, so they count in either case.
    if (!terminal.start(session, {"echo", "on screen"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.finish());
    terminal.drain();
    // The terminal shows the LF after the CR as CR LF itself.
    EXPECT_NE(terminal.screen.find("on screen\r\r\n"), std::string::npos)
        << testing::PrintToString(terminal.screen);
}

// An exit without a number keeps the status of the command before it, so "list missing; exit"
// gives 216. A number outside 0 to 255 or a word that is no number gives 1, and the shell prints
// its usage line.
TEST_F(daily, TheShellEndsWithTheStatusOfItsLastCommand) {
    struct {
        std::string line;
        int status;
    } cases[] = {
        {"list missing", 216},
        {"list missing; echo fine", 0},
        {"echo fine; list missing", 216},
        {"echo a ! list missing", 216},
        {"list missing ! echo b", 0}, // a pipeline's status is its last command's
        {"list missing; exit", 216},
        {"exit 0", 0},
        {"exit 255", 255},
        {"echo a; quit; echo not run", 0},
        {"exit 256", 1},
        {"exit x", 1},
    };
    for (const auto& c : cases) {
        os9_result result = run({"shell", c.line});
        EXPECT_EQ(result.exit_status, c.status) << c.line << " " << result.err;
        // Looked for after each line, though it matters just for the one with quit in the middle:
        // a command after quit must not run.
        EXPECT_EQ(result.out.find("not run"), std::string::npos) << c.line;
    }
    os9_result result = run({"shell", "exit x"});
    EXPECT_EQ(result.err, "Use: exit [<code 0-255>]\n") << "the shell said what went wrong";

    // Without parameters the shell takes its lines from standard input, and at the end of that
    // input its status is the last command's.
    result = run({"shell"}, "echo a\nlist missing\n");
    EXPECT_EQ(result.exit_status, 216) << "lines from a pipe";
    // exit 4 replaces the 216 of the line before it and leaves the third line unread, so nothing
    // reaches standard output.
    result = run({"shell"}, "list missing\nexit 4\necho not run\n");
    EXPECT_EQ(result.exit_status, 4);
    EXPECT_EQ(result.out, "");

    // This stands last because it changes the root: from here on the word quit starts a copy of
    // echo, which prints its parameters, and no longer ends the shell.
    session.root.write("CMDS/quit", module("echo"));
    result = run({"shell", "quit is a command here; echo still"});
    EXPECT_EQ(result.out, "is a command here\nstill\n") << "quit only when no module has its name";
}

TEST_F(daily, HelpListsTheCommandsBuiltInsRedirectionsAndTheWayOut) {
    // A module that help has no description for still has to appear, by its name alone on a line,
    // indented by two spaces.
    session.root.write("CMDS/greet", module("echo"));
    os9_result result = run({"help"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("\n  greet\n"), std::string::npos) << "a module of the user's";
    EXPECT_NE(result.out.find("\n  list [<path> ...]      "), std::string::npos) << result.out;
    for (const char* topic : {"chd dir", "chx dir", " w ", "ex cmd", "cmd #20", " & ", ">>>path",
                              "<path", " ! ", "exit [n]", "quit", "end-of-file"})
        EXPECT_NE(result.out.find(topic), std::string::npos) << topic;
}

// The bytes a terminal sends for the cursor keys: escape, a bracket and a letter. The test types
// them as a keyboard would.
constexpr const char* up = "\x1b[A";
constexpr const char* left = "\x1b[D";

TEST_F(daily, TheShellEditsLinesWithHistoryOnATerminal) {
    // Set before the shell starts, since a program gets its environment at its start. The file
    // lies in the work directory, so the second shell below finds the same history.
    session.environment.push_back("OS9RUN_HISTORY=" + session.work.file("history"));
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.type("echo abc\r");
    // The newline in front tells the output from the typed line: the screen also holds "echo abc",
    // where a space comes before abc.
    ASSERT_TRUE(terminal.expect("\nabc\r"));
    // The screen text keeps growing, so the search for the next answer starts at this mark;
    // otherwise older text could satisfy it.
    size_t mark = terminal.screen.size();
    // Up brings the line back; Left, Backspace and a letter edit inside it.
    terminal.type(std::string(up) + left + "\x7f" + "X\r");
    // From "echo abc", Left puts the cursor on c, Backspace removes the b before it and X goes in
    // its place, which makes "echo aXc".
    ASSERT_TRUE(terminal.expect_after(mark, "\naXc\r")) << testing::PrintToString(terminal.screen);
    mark = terminal.screen.size();
    // Ctrl-A goes to the start of the line, Ctrl-E to its end.
    terminal.type(std::string("cho mid") + "\x01" + "e" + "\x05" + "dle\r");
    // "cho mid" gets its e at the start and "dle" at the end, so the line that runs is "echo
    // middle". Enter works wherever the cursor stands.
    ASSERT_TRUE(terminal.expect_after(mark, "\nmiddle\r"))
        << testing::PrintToString(terminal.screen);
    mark = terminal.screen.size();
    // The line-delete key of the options throws the line away.
    terminal.type(std::string("echo gone") + static_cast<char>(terminal.before.c_cc[VKILL]) +
                  "echo kept\r");
    ASSERT_TRUE(terminal.expect_after(mark, "\nkept\r")) << testing::PrintToString(terminal.screen);
    // Again with the newline in front: the typed "echo gone" does appear on the screen, but no
    // output line of it may follow.
    EXPECT_EQ(terminal.screen.find("\ngone", mark), std::string::npos);
    mark = terminal.screen.size();
    // The history holds abc, aXc, middle and kept at this point; the first Up shows "echo kept",
    // the second "echo middle".
    terminal.type(std::string(up) + up + "\r");
    ASSERT_TRUE(terminal.expect_after(mark, "\nmiddle\r")) << "two lines back";
    // The prompt stays when the line is drawn again.
    EXPECT_NE(terminal.screen.find("\rOS9: echo middle", mark), std::string::npos)
        << testing::PrintToString(terminal.screen.substr(mark));
    terminal.type("list missing\r");
    ASSERT_TRUE(terminal.expect("list: missing: ERROR #216"));
    // The end-of-file key is taken from the terminal's settings, as the line-delete key was, so
    // the test holds where they differ from the usual ones. It is typed on an empty line.
    terminal.type(std::string(1, static_cast<char>(terminal.before.c_cc[VEOF])));
    ASSERT_TRUE(terminal.finish());
    // The command before it failed with 216, so this differs from lines read from a pipe, where
    // that status would be passed on.
    EXPECT_EQ(terminal.exit_status, 0) << "the end of input ends an interactive shell with 0";
    EXPECT_TRUE(terminal.attributes_restored());
    // The history is a host file with LF ends. A recalled line is added again when it runs, hence
    // "echo middle" twice, while the line thrown away is missing.
    EXPECT_EQ(session.work.read("history"),
              "echo abc\necho aXc\necho middle\necho kept\necho middle\nlist missing\n");

    pty_session again;
    ASSERT_TRUE(again.start(session, {"shell"}));
    ASSERT_TRUE(again.expect("OS9: "));
    size_t start = again.screen.size();
    // From the end of the saved history three steps lead over "list missing" and the second "echo
    // middle" to "echo kept".
    again.type(std::string(up) + up + up + "\r");
    ASSERT_TRUE(again.expect_after(start, "\nkept\r")) << "the history of the run before";
    again.type("exit 5\r");
    ASSERT_TRUE(again.finish());
    EXPECT_EQ(again.exit_status, 5);
    EXPECT_TRUE(again.attributes_restored());
}

// A line wider than the window wraps onto the rows below; typing, erasing
// and recalling inside it draw every row in its place, a line that fills
// its last row included.
TEST_F(daily, TheShellEditsALineWiderThanTheWindow) {
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    winsize narrow{};
    narrow.ws_row = 24;
    narrow.ws_col = 20;
    // The size is set on the master side of the pair and holds for the terminal the shell sees. At
    // 20 columns short commands already wrap, which keeps the expected rows readable.
    ASSERT_EQ(ioctl(terminal.master, TIOCSWINSZ, &narrow), 0);
    ASSERT_TRUE(terminal.expect("OS9: "));
    // Replay starts at this prompt, so that it stands in the first column of the first row of the
    // model. Text before it would shift the rows.
    size_t prompt = terminal.screen.rfind("OS9: ");
    // Each call replays the whole output since the prompt into a new model, so it shows the screen
    // as it is at that moment, with cursor moves and erasures applied, not just the last bytes
    // sent.
    auto rows = [&] {
        screen_model screen(20);
        screen.feed(terminal.screen.substr(prompt));
        return screen.rows();
    };
    using shown = std::vector<std::string>;
    const std::string right = "\x1b[C";

    // 40 characters: the cursor waits at the start of a third row.
    terminal.type("echo abcdefghijklmnopqrstuvwxyz0123");
    // The prompt takes 5 columns, "echo " 5 and the letters and digits 30: exactly two rows of 20.
    // The shell moves to the next row itself, since a terminal may leave the cursor waiting at the
    // edge of a full row.
    ASSERT_TRUE(terminal.expect_after(prompt, "0123\r\r\n"))
        << "CR LF, the LF made CR LF by the pty";
    size_t mark = terminal.screen.size();
    // Ctrl-A and five steps right pass over "echo ", so X lands before the a. The line grows to 41
    // columns and its last character moves to a third row.
    terminal.type("\x01" + right + right + right + right + right + "X");
    ASSERT_TRUE(terminal.expect_after(mark, "OS9: echo Xabcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(rows(), (shown{"OS9: echo Xabcdefghi", "jklmnopqrstuvwxyz012", "3"}));

    // Back over the third row's one character, then over the second's last.
    mark = terminal.screen.size();
    terminal.type("\x05\x7f\x7f");
    // The two deletions leave 39 columns, rows of 20 and 19. The escape sequence at the end erases
    // from the cursor to the end of the screen; without it the 3 would stay on the third row.
    ASSERT_TRUE(terminal.expect_after(mark, "OS9: echo Xabcdefghijklmnopqrstuvwxyz01\x1b[J"));
    EXPECT_EQ(rows(), (shown{"OS9: echo Xabcdefghi", "jklmnopqrstuvwxyz01"}));

    mark = terminal.screen.size();
    terminal.type("\r");
    ASSERT_TRUE(terminal.expect_after(mark, "Xabcdefghijklmnopqrstuvwxyz01"));
    // The search starts at the end of the command's output, so the prompt found is the new one,
    // and the Up key is not typed before the shell reads again.
    ASSERT_TRUE(terminal.expect_after(terminal.screen.find("wxyz01", mark), "OS9: "));
    mark = terminal.screen.size();
    terminal.type(up);
    ASSERT_TRUE(terminal.expect_after(mark, "OS9: echo Xabcdefghijklmnopqrstuvwxyz01"));
    // Six rows: the line that ran, its output of 29 characters as 20 and 9, and the recalled line.
    // Had the redraw counted its rows wrongly, it would have overwritten the output above.
    EXPECT_EQ(rows(), (shown{"OS9: echo Xabcdefghi", "jklmnopqrstuvwxyz01", "Xabcdefghijklmnopqrs",
                             "tuvwxyz01", "OS9: echo Xabcdefghi", "jklmnopqrstuvwxyz01"}));
    // The line-delete key leaves the prompt alone on its row.
    mark = terminal.screen.size();
    terminal.type(std::string(1, static_cast<char>(terminal.before.c_cc[VKILL])));
    ASSERT_TRUE(terminal.expect_after(mark, "OS9: \x1b[J"));
    // The four rows above stay and the two of the recalled line shrink to one. The model gives the
    // prompt without its trailing space.
    EXPECT_EQ(rows().size(), 5u);
    EXPECT_EQ(rows().back(), "OS9:");

    terminal.type(std::string(1, static_cast<char>(terminal.before.c_cc[VEOF])));
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

TEST_F(daily, DumpShowsOffsetsHexAndText) {
    std::string bytes = "Hello, dump!\r\n";
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end.
    bytes += std::string("\0\xff", 2);
    bytes += " more bytes";
    session.work.write("data", bytes);
    // The first 16 bytes fill one row exactly, with a dot for each byte that is not printable. The
    // second row has 11 bytes; the 5 missing ones take 3 columns each, and with the 2 before the
    // text that makes 17 spaces.
    std::string expected =
        "00000000  48 65 6C 6C 6F 2C 20 64 75 6D 70 21 0D 0A 00 FF  Hello, dump!....\n"
        "00000010  20 6D 6F 72 65 20 62 79 74 65 73" +
        std::string(17, ' ') + " more bytes\n";
    os9_result result = run({"dump", "data"});
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // The same bytes through a pipe must give the same dump, so the CR, LF and zero byte reach the
    // command unchanged.
    result = run({"dump"}, bytes);
    EXPECT_EQ(result.out, expected) << "the standard input";
    session.work.write("empty", "");
    EXPECT_EQ(run({"dump", "empty"}).out, "");
    result = run({"dump", "nosuch"});
    EXPECT_EQ(result.err, not_found("dump", "nosuch"));
    EXPECT_EQ(result.exit_status, 216);
}

TEST_F(daily, TouchMakesFilesAndDatesThemNow) {
    session.work.write("old", "kept");
    timeval long_ago[2] = {{978321900, 0}, {978321900, 0}};
    // The old file gets a date far in the past first; without this its modification time would be
    // recent anyway and the last check would prove nothing.
    utimes(session.work.file("old").c_str(), long_ago);
    time_t before = time(nullptr);
    // The path that fails stands before "also", so the run shows both that touch goes on and that
    // the later success does not clear the status 216.
    os9_result result = run({"touch", "old", "new", "no/such/dir", "also"});
    EXPECT_EQ(result.err, not_found("touch", "no/such/dir"));
    EXPECT_EQ(result.exit_status, 216);
    EXPECT_EQ(session.work.read("old"), "kept");
    EXPECT_TRUE(session.work.exists("new"));
    EXPECT_TRUE(session.work.exists("also")) << "goes on after a failure";
    struct stat info;
    stat(session.work.file("old").c_str(), &info);
    // The date is kept to the minute, so it can lie before the start of the test: touched at 45
    // seconds past the minute, the file shows a time 45 seconds earlier.
    EXPECT_GE(info.st_mtime, before - 60) << "today's date, to the minute";
}

TEST_F(daily, RenameGivesANewNameInTheSameDirectory) {
    session.work.write("sub/old", "data");
    session.work.write("other", "x");
    // The second parameter is a name, not a path: the file stays in sub although the command runs
    // in the directory above. A name with a slash is refused below with error 235.
    os9_result result = run({"rename", "sub/old", "new"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(session.work.read("sub/new"), "data");
    EXPECT_FALSE(session.work.exists("sub/old"));
    result = run({"rename", "sub", "dir"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(session.work.read("dir/new"), "data");

    // Each refusal must leave both sides as they were, which the two reads after the loop check.
    // The usage line for a missing parameter goes to standard error, yet the status is 0.
    struct {
        std::vector<std::string> arguments;
        std::string err;
        int status;
    } refused[] = {
        {{"rename", "other", "dir"}, "rename: dir: ERROR #218 - File Already Exists\n", 218},
        {{"rename", "other", "a/b"}, "rename: a/b: ERROR #235 - Bad Name\n", 235},
        {{"rename", "nosuch", "x"}, not_found("rename", "nosuch"), 216},
        {{"rename", "other"}, "Use: rename <path> <new name>\n", 0},
    };
    for (const auto& c : refused) {
        result = run(c.arguments);
        EXPECT_EQ(result.err, c.err) << c.arguments.back();
        EXPECT_EQ(result.exit_status, c.status) << c.arguments.back();
    }
    EXPECT_EQ(session.work.read("other"), "x");
    EXPECT_EQ(session.work.read("dir/new"), "data") << "nothing replaced";
}

TEST_F(daily, CmpListsTheBytesThatDiffer) {
    session.work.write("one", "abcdef");
    session.work.write("two", "abXdefgh");
    os9_result result = run({"cmp", "one", "two"});
    // Offset 2 holds c, 63 in hex, against X, 58. The comparison ends with the shorter file, so 6
    // bytes are counted and the two extra ones show up just as the last line.
    EXPECT_EQ(result.out, " Differences\n"
                          " byte      #1 #2\n"
                          " ========  == ==\n"
                          " 00000002  63 58\n"
                          " Bytes compared:  00000006\n"
                          " Bytes different: 00000001\n"
                          " two is longer\n");
    // Files that differ are no error for cmp; the status is set when a file cannot be opened, as
    // in the last case.
    EXPECT_EQ(result.exit_status, 0) << result.err;
    result = run({"cmp", "one", "one"});
    EXPECT_EQ(result.out.substr(result.out.find(" Bytes")),
              " Bytes compared:  00000006\n Bytes different: 00000000\n");
    result = run({"cmp", "one", "nosuch"});
    EXPECT_EQ(result.err, not_found("cmp", "nosuch"));
    EXPECT_EQ(result.exit_status, 216);
}

TEST_F(daily, AttrShowsAndSetsTheAttributes) {
    session.work.write("file", "x");
    // The mode is set explicitly, so that the umask of the host has no part in the letters
    // expected.
    chmod(session.work.file("file").c_str(), 0644);
    os9_result result = run({"attr", "file"});
    // The columns are d, s, then e, w, r for the public and e, w, r for the owner. Mode 0644 thus
    // shows a public r and the owner's w and r.
    EXPECT_EQ(result.out, "----r-wr\n");
    result = run({"attr", "file", "-pw", "-nr"});
    EXPECT_EQ(result.out, "---wr-w-\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    struct stat info;
    stat(session.work.file("file").c_str(), &info);
    // Public write is turned on and the owner's read off. The public letters stand for group and
    // others alike, so 0644 becomes 0266.
    EXPECT_EQ(info.st_mode & 0777, 0266u);
    chmod(session.work.file("file").c_str(), 0644);
    mkdir(session.work.file("dir").c_str(), 0755);
    EXPECT_EQ(run({"attr", "dir"}).out, "d-e-rewr\n");
    result = run({"attr", "file", "-q"});
    EXPECT_EQ(result.err.rfind("Use: attr <path>", 0), 0u) << result.err;
    EXPECT_EQ(run({"attr", "nosuch"}).err, not_found("attr", "nosuch"));
}

TEST_F(daily, DeldirDeletesADirectoryWithAllInItAfterAsking) {
    for (const char* path : {"t/f1", "t/a/f2", "t/a/b/c/f3", "keep/k"})
        session.work.write(path, "x");
    mkdir(session.work.file("t/empty").c_str(), 0755);
    // The link lies in the tree to be deleted and leads to a directory outside it. Were it
    // followed, keep/k would be lost.
    symlink(session.work.file("keep").c_str(), session.work.file("t/link").c_str());
    // The question goes to standard error, so standard output stays free of it. Answering n is a
    // normal end with status 0, and the deepest file must still be there.
    os9_result result = run({"deldir", "t"}, "n\n");
    EXPECT_EQ(result.err, "Delete t and all in it? (y/n) \n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(session.work.exists("t/a/b/c/f3"));
    result = run({"deldir", "t"}, "y\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_FALSE(session.work.exists("t"));
    EXPECT_EQ(session.work.read("keep/k"), "x") << "a link goes, what it leads to stays";

    session.work.write("q/inner/f", "x");
    result = run({"deldir", "-q", "q"});
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(session.work.exists("q"));
    EXPECT_EQ(run({"deldir", "-q", "keep/k"}).exit_status, 214) << "no directory";
    EXPECT_EQ(run({"deldir", "-q", "nosuch"}).err, not_found("deldir", "nosuch"));
}

// Capital digits, filled with zeros on the left up to the width asked for: hex(31, 4) gives 001F.
std::string hex(unsigned value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

TEST_F(daily, IdentShowsTheHeaderAndChecksTheCrc) {
    std::string echo = module("echo");
    // char may be signed, and a byte above 7F would then spoil the sums below with its sign, so it
    // is made unsigned first. at() throws when the module is shorter than expected.
    auto byte = [&](size_t at) { return static_cast<uint8_t>(echo.at(at)); };
    // Numbers in a module have their high byte first: the size is in bytes 2 and 3, and the CRC is
    // the last three bytes of the module.
    unsigned size = byte(2) << 8 | byte(3);
    unsigned crc = byte(size - 3) << 16 | byte(size - 2) << 8 | byte(size - 1);
    // Sizes, offsets, parity and CRC come from the module itself, so a change in echo's code does
    // not break the test. Its name, edition, type and attributes are fixed here.
    std::string shown =
        "Header for:  echo  edition $01\n"
        "Module size: $" +
        hex(size, 4) + " #" + std::to_string(size) +
        "\n"
        "Module CRC:  $" +
        hex(crc, 6) +
        " (Good)\n"
        "Hdr parity:  $" +
        hex(byte(8), 2) +
        " (Good)\n"
        "Exec. off:   $" +
        hex(byte(9) << 8 | byte(10), 4) + " #" + std::to_string(byte(9) << 8 | byte(10)) +
        "\n"
        "Data size:   $" +
        hex(byte(11) << 8 | byte(12), 4) + " #" + std::to_string(byte(11) << 8 | byte(12)) +
        "\n"
        "Ty/La At/Rv: $11 $81\n";
    std::string damaged = echo;
    // Byte 20 lies behind the header, whose fields read here end at byte 12. Flipping one bit
    // there spoils the CRC while size and header parity stay right, so ident still finds the
    // second module behind it.
    damaged[20] = static_cast<char>(damaged[20] ^ 1);
    session.work.write("two", damaged + echo);
    session.work.write("text", "no module\n");
    os9_result result = run({"ident", "two", "text", "nosuch"});
    std::string bad = shown;
    // find gives the first "(Good)", which is the one on the CRC line; that of the header parity
    // stays.
    bad.replace(bad.find("(Good)"), 6, "(Bad)");
    EXPECT_EQ(result.out, bad + shown) << "every module of the file";
    EXPECT_EQ(result.err,
              "ident: text: ERROR #205 - Illegal Module Header\n" + not_found("ident", "nosuch"));
    // The status is that of the first failure, 205 for text, although nosuch fails after it with
    // 216.
    EXPECT_EQ(result.exit_status, 205);
}

TEST_F(daily, MorePagesOnATerminalAndCopiesToAPipe) {
    std::string lines, shown;
    for (int i = 1; i <= 60; i++) {
        lines += std::to_string(i) + "\n";
        // On the terminal a line ends with the CR and LF sent by os9run, the LF being turned into
        // CR LF by the terminal.
        shown += std::to_string(i) + "\r\r\n";
    }
    session.work.write("lines", lines);
    os9_result result = run({"more", "lines"});
    EXPECT_EQ(result.out, lines);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(run({"more"}, "a\rb\n").out, "a\nb\n") << "the standard input, CR or LF";

    pty_session terminal;
    if (!terminal.start(session, {"more", "lines"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("--More--"));
    // A screen of 24 rows shows 23 lines, then waits.
    EXPECT_EQ(terminal.screen.substr(0, terminal.screen.find("--More--")),
              shown.substr(0, shown.find("24\r")));
    size_t mark = terminal.screen.size();
    terminal.type(" ");
    // Another 23 lines end at 46, so a full screen follows without a repeated or skipped line.
    ASSERT_TRUE(terminal.expect_after(mark, "46\r\r\n--More--")) << "space: a screen more";
    mark = terminal.screen.size();
    terminal.type("\r");
    ASSERT_TRUE(terminal.expect_after(mark, "47\r\r\n--More--")) << "Enter: a line more";
    terminal.type("q");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    // q must end the command without one more line, and 47 was the last one shown.
    EXPECT_EQ(terminal.screen.find("48"), std::string::npos);
    EXPECT_TRUE(terminal.attributes_restored());
}

} // namespace
