// The shell of the OS-9 root, run through the real os9run on a temporary
// root holding every command of the root: command lines given as
// parameters, read from a script file and from standard input, and one
// session on a pseudo-terminal. Outputs byte for byte, exit statuses, and
// the files afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/support/os9_root.h"

namespace {

// The text is passed with its leading "- ", as the error messages have it. The LF at the end fits
// what arrives on a host pipe.
std::string error_line(int code, const std::string& text) {
    return "ERROR #" + std::to_string(code) + " " + text + "\n";
}
// What failed, named by the command that says so.
std::string failed(const std::string& who, const std::string& path, int code,
                   const std::string& text) {
    return who + ": " + path + ": " + error_line(code, text);
}
std::string not_found(const std::string& who, const std::string& path) {
    return failed(who, path, 216, "- Path Name Not Found");
}

// A session for each test, so a script, a redirected file or a module added to CMDS by one test is
// unknown to the others.
class shell : public ::testing::Test {
protected:
    os9_session session{MODULES_DIR};

    void SetUp() override {
        if (DIR* folder = opendir(MODULES_DIR)) {
            // The entries come in no fixed order, which does not matter for installing. Names with
            // a leading dot, "." and ".." among them, are left out.
            while (dirent* entry = readdir(folder))
                if (entry->d_name[0] != '.') session.install(entry->d_name);
            closedir(folder);
        }
    }
    // shell with the command line as its parameters.
    os9_result line(const std::string& command_line) const {
        // The whole line is a single host argument, so splitting it at semicolons, quotes, pipes
        // and redirections is left to the OS-9 shell.
        return session.run({"shell", command_line});
    }
};

// Quotes inside a line protect what they hold and are passed on to echo, while quotes around the
// whole line are taken off and its commands run. A star makes the rest of the line a comment,
// semicolons included, and ex replaces the shell, so nothing after it runs.
TEST_F(shell, RunsTheCommandsOfALineOneAfterTheOther) {
    struct {
        std::string line, out;
    } cases[] = {
        {"echo one", "one\n"},
        {"/dd/cmds/echo by its path; ECHO in capitals", "by its path\nin capitals\n"},
        {"echo one; echo  two  words ;echo three", "one\ntwo  words\nthree\n"},
        {"  echo lead;;  ; echo end  ", "lead\nend\n"},
        {"echo \"a; b ! c & d > e\"", "\"a; b ! c & d > e\"\n"},
        {"\"echo enclosed; echo quotes\"", "enclosed\nquotes\n"},
        {"shell \"echo inner; echo shell\"; echo outer", "inner\nshell\nouter\n"},
        {"* a comment; echo not run", ""},
        {"echo ex; ex echo chained; echo not run", "ex\nchained\n"},
        {"ex", ""},
    };
    for (const auto& c : cases) {
        os9_result result = line(c.line);
        EXPECT_EQ(result.out, c.out) << c.line;
        EXPECT_EQ(result.err, "") << c.line;
        EXPECT_EQ(result.exit_status, 0) << c.line;
    }
    // One case has "> e" between quotes. Had the shell taken it for a redirection, this file would
    // exist.
    EXPECT_FALSE(session.work.exists("e"));
}

TEST_F(shell, PipesEachCommandsOutputIntoTheNext) {
    // OS-9 lines end with CR, so the text is stored that way. The output is compared with LF,
    // because it leaves through a host pipe.
    session.work.write("text", "first\rsecond\r");
    os9_result result = line("list text");
    EXPECT_EQ(result.out, "first\nsecond\n");

    // tee shows both sides of one stream: the file it makes keeps CR, while its standard output is
    // converted on the way to the host.
    result = line("list text ! tee two");
    EXPECT_EQ(result.out, "first\nsecond\n");
    EXPECT_EQ(session.work.read("two"), "first\rsecond\r");

    result = line("echo through three ! tee a ! tee b");
    EXPECT_EQ(result.out, "through three\n");
    EXPECT_EQ(session.work.read("a"), "through three\r");
    EXPECT_EQ(session.work.read("b"), "through three\r");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);

    // The first echo prints the words "echo from a pipe", which the next shell then runs as a
    // command. In the second pipeline the inner shell's errors go into the file, so the failure of
    // list leaves nothing on standard error.
    result = line("echo echo from a pipe ! shell; echo list missing ! shell >>errors");
    EXPECT_EQ(result.out, "from a pipe\n") << "a shell reads the command lines of a pipe";
    EXPECT_EQ(session.work.read("errors"), "list: missing: ERROR #216 - Path Name Not Found\r");

    // The marks stand without spaces around them, so ! has to end a word by itself.
    result = line("list text!tee!tee!tee!tee!tee!tee!tee c; echo after");
    EXPECT_EQ(result.out, "first\nsecond\nafter\n") << "any length";
    EXPECT_EQ(session.work.read("c"), "first\rsecond\r");
    EXPECT_EQ(result.exit_status, 0);
}

TEST_F(shell, RedirectsInputOutputAndErrorsIntoNewFilesOnly) {
    session.work.write("in", "one\rtwo\r");
    // In "echo > spaced  text" the file name may come after spaces, and what follows the name is
    // still a parameter of echo.
    os9_result result = line("tee copy <in; echo to a file >out; echo > spaced  text");
    EXPECT_EQ(result.out, "one\ntwo\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(session.work.read("copy"), "one\rtwo\r");
    EXPECT_EQ(session.work.read("out"), "to a file\r");
    EXPECT_EQ(session.work.read("spaced"), "text\r");

    // The file is left from the line before. The shell reports the refusal under its own name,
    // does not run the echo, and goes on with the next command.
    result = line("echo again >out; echo goes on");
    EXPECT_EQ(result.out, "goes on\n");
    EXPECT_EQ(result.err, failed("shell", "out", 218, "- File Already Exists"))
        << "no append: I$Create refuses an existing file";
    EXPECT_EQ(session.work.read("out"), "to a file\r");

    // >> takes the error path and >>> takes output and errors together. The inner shells are
    // needed to put two commands under one redirection.
    result = line("shell \"list missing\" >>errors; shell \"echo both; list missing\" >>>all");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(session.work.read("errors"), "list: missing: ERROR #216 - Path Name Not Found\r");
    EXPECT_EQ(session.work.read("all"), "both\rlist: missing: ERROR #216 - Path Name Not Found\r");

    result = line("ex echo chained >chained; echo not run");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(session.work.read("chained"), "chained\r") << "ex takes its redirections along";

    result = line("tee <missing; echo x >no/such/dir; echo y ! tee <in");
    // tee reads "in", not the pipe: when it has ended before echo writes,
    // no process can read the pipe any more and echo's write fails.
    std::string errors = result.err;
    // Whether the write fails depends on which process is faster, so one line with #245 may be
    // there or not. It is cut out from the end of the line before it up to its own newline, and
    // the rest can be compared exactly.
    if (size_t at = errors.find("#245"); at != std::string::npos) {
        size_t begin = errors.rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        size_t end = errors.find('\n', at);
        errors.erase(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
    }
    EXPECT_EQ(errors, not_found("shell", "missing") + not_found("shell", "no/such/dir"));
    EXPECT_EQ(result.out, "one\ntwo\n") << "a redirection beats the pipe";
}

TEST_F(shell, ReportsWhatFailsAndGoesOn) {
    os9_result result = line("nosuch a b; list missing; echo still here");
    EXPECT_EQ(result.out, "still here\n");
    EXPECT_EQ(result.err, not_found("shell", "nosuch") + not_found("list", "missing"))
        << "a command that is not found, then the command's own report";
    EXPECT_EQ(result.exit_status, 0) << "the last command's status";

    // Two kinds of bad file: plain text lacks the sync bytes 87 CD and gives error 205, while the
    // second begins with them but its header parity is wrong and gives 236.
    session.root.write("CMDS/notmod", "plain text\n");
    session.root.write("CMDS/badparity",
                       std::string("\x87\xCD\x00\x10\x00\x0D\x11\x81\x00", 9) + "rest of it");
    // Were a bad module found out only after ex had given up the shell, the last echo could not
    // run.
    result = line("notmod; badparity; ex notmod; ex nosuch; echo the shell is still there");
    EXPECT_EQ(result.out, "the shell is still there\n");
    EXPECT_EQ(result.err, failed("shell", "notmod", 205, "- Illegal Module Header") +
                              failed("shell", "badparity", 236, "- Bad Module Header") +
                              failed("shell", "notmod", 205, "- Illegal Module Header") +
                              not_found("shell", "nosuch"))
        << "a file that is no module is not started, nor chained to";

    // The command has to be looked up before its redirection is opened; in the other order an
    // empty file would be left behind.
    result = line("nosuch >made; echo done");
    EXPECT_EQ(result.out, "done\n");
    EXPECT_FALSE(session.work.exists("made")) << "nothing is made for a command that is not there";
}

// The note of a background command: & and its process id in three digits.
bool is_background_note(const std::string& text) {
    // The length is tested first, so the characters read after it surely exist. "&004" with its
    // newline passes; a number of two or four digits does not.
    return text.size() == 5 && text[0] == '&' && isdigit(text[1]) && isdigit(text[2]) &&
           isdigit(text[3]) && text.substr(4) == "\n";
}

TEST_F(shell, RunsInTheBackgroundAndWaits) {
    // w holds the shell until the background echo has ended. Without it list could read bg before
    // the line is in it, or before the file exists.
    os9_result result = line("echo later >bg &; w; list bg");
    EXPECT_EQ(result.out, "later\n");
    EXPECT_TRUE(is_background_note(result.err)) << result.err;

    result = line("list missing &; w; w");
    // The background command may say what failed before or after the note.
    std::string note = result.err.substr(0, 5), report = not_found("list", "missing");
    // When the report stands first, the note is the five characters after it; otherwise it is the
    // first five of the text.
    if (result.err.rfind(report, 0) == 0) note = result.err.substr(report.size(), 5);
    EXPECT_TRUE(is_background_note(note)) << result.err;
    // The lengths must add up, so nothing else was printed. With the searches below this fixes the
    // content without fixing which of the first two lines came first.
    EXPECT_EQ(result.err.size(),
              note.size() + report.size() + failed("shell", "w", 226, "- No Children").size());
    EXPECT_NE(result.err.find(report), std::string::npos) << result.err;
    EXPECT_EQ(result.err.substr(note.size() + report.size()),
              failed("shell", "w", 226, "- No Children"));
    EXPECT_EQ(result.exit_status, 226) << "the last w found no child";
}

TEST_F(shell, ChangesTheDataAndExecutionDirectories) {
    // The relative name >file lands in sub, because chd changed the data directory of the shell
    // and the commands it starts. After chd .. the same file is reached as sub/file.
    os9_result result = line("makdir sub; chd sub; echo inside >file; chd ..; list sub/file");
    EXPECT_EQ(result.out, "inside\n");
    EXPECT_EQ(session.work.read("sub/file"), "inside\r");
    EXPECT_EQ(result.err, "");

    // A command found only in another execution directory of the root.
    session.root.write("tools/greet", session.root.read("CMDS/echo"));
    // The order matters: greet is unknown before chx, and list is unknown between the two chx
    // commands. Only the last list runs, and it still finds sub/file.
    result =
        line("greet no; chx /dd/tools; greet hello; list sub/file; chx /dd/cmds; list sub/file");
    EXPECT_EQ(result.out, "hello\ninside\n") << "the data directory stays";
    EXPECT_EQ(result.err, not_found("shell", "greet") + not_found("shell", "list"))
        << "greet before chx, list while the commands are elsewhere";
}

TEST_F(shell, RunsTheLinesOfAScriptFile) {
    // The script mixes LF and CR as line ends and has no end on its last line, so it shows that
    // both are taken and that the last line is not lost.
    session.work.write("script", "echo from a script\n* a comment\r"
                                 "echo first >made; list made\n"
                                 "nosuch\n"
                                 "  echo last line without an end");
    os9_result result = session.run({"shell", "script"});
    EXPECT_EQ(result.out, "from a script\nfirst\nlast line without an end\n");
    EXPECT_EQ(result.err, not_found("shell", "nosuch"));
    EXPECT_EQ(result.exit_status, 0) << "the last line's status";

    session.work.write("failing", "echo first\nlist missing\n");
    result = session.run({"shell", "failing"});
    EXPECT_EQ(result.err, not_found("list", "missing"));
    EXPECT_EQ(result.exit_status, 216) << "the last line's status";

    // echo is also a command in CMDS, but as the single word given to the shell the name of a file
    // in the data directory comes first. The file made is left from the first script.
    session.work.write("echo", "list made\n");
    result = session.run({"shell", "echo"});
    EXPECT_EQ(result.out, "first\n") << "a file of that name is a script";
}

TEST_F(shell, ReadsCommandLinesUntilTheEndOfItsInput) {
    // The same lines once through a pipe and once from a file, since the shell reads both and must
    // behave alike. An empty line and a final CR are among them.
    for (input_kind kind : {input_kind::pipe, input_kind::file}) {
        os9_result result =
            session.run({"shell"}, "echo a\nlist missing\n\necho b ! tee c\r", kind);
        EXPECT_EQ(result.out, "a\nb\n");
        EXPECT_EQ(result.err, not_found("list", "missing"))
            << "no prompt when the input is no terminal";
        EXPECT_EQ(result.exit_status, 0) << "the last command's status";
        EXPECT_EQ(session.work.read("c"), "b\r");
        // Each round has to make the file anew; a copy left from the first would hide that the
        // second wrote nothing.
        unlink(session.work.file("c").c_str());
    }
}

// The shell takes no byte past its line, so a command reading the same
// input gets the rest.
TEST_F(shell, LeavesTheRestOfItsInputToTheCommands) {
    for (input_kind kind : {input_kind::pipe, input_kind::file}) {
        // The shell reads "tee rest" and starts it; the two lines after it must still be in the
        // input. Had the shell read ahead, tee would miss them and the shell would try to run them
        // as commands.
        os9_result result =
            session.run({"shell"}, "echo first\ntee rest\nline one\nline two\n", kind);
        EXPECT_EQ(result.out, "first\nline one\nline two\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(session.work.read("rest"), "line one\rline two\r");
        unlink(session.work.file("rest").c_str());
    }
    session.work.write("script", "echo first\ntee rest\nline one\n");
    // Here the input is opened by the shell's redirection and not by the host. Its LF therefore
    // reaches rest unchanged, whereas the rounds above left CR in that file.
    os9_result result = line("shell <script; echo after");
    EXPECT_EQ(result.out, "first\nline one\nafter\n") << "a host file is not converted";
    EXPECT_EQ(session.work.read("rest"), "line one\n");
}

TEST_F(shell, PromptsOnATerminalAndEndsWithTheInput) {
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.type("echo typed here\n");
    ASSERT_TRUE(terminal.expect("\ntyped here\r")) << testing::PrintToString(terminal.screen);
    // The search starts at the output, so the first prompt does not count: the shell has to ask
    // again after the command.
    ASSERT_TRUE(terminal.expect_after(terminal.screen.find("\ntyped here"), "OS9: "))
        << testing::PrintToString(terminal.screen);
    terminal.type("list missing\n");
    ASSERT_TRUE(terminal.expect("ERROR #216 - Path Name Not Found"));
    terminal.type("\x04");
    ASSERT_TRUE(terminal.finish());
    // The last command failed with 216, but the end of input on a terminal still gives 0.
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

// Starts tee reading the terminal and waits until it has copied a line, so
// that the command surely runs when the test goes on.
bool tee_reads_the_terminal(pty_session& terminal) {
    terminal.type("typed to tee\n");
    if (!terminal.expect("typed to tee")) return false;
    // The text has to appear twice, once as the terminal's echo of the typing and once as the copy
    // written by tee. Starting one character after the first match keeps it from being found
    // again.
    return terminal.expect_after(terminal.screen.find("typed to tee") + 1, "typed to tee");
}

TEST_F(shell, AKeyboardInterruptEndsTheCommandNotTheShell) {
    pty_session terminal;
    if (!terminal.start(session, {"shell"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(terminal.expect("OS9: "));
    terminal.type("tee\n");
    ASSERT_TRUE(tee_reads_the_terminal(terminal)) << testing::PrintToString(terminal.screen);
    // Taken after tee has answered, so the prompt that is looked for must come after the interrupt
    // and cannot be an earlier one.
    size_t before = terminal.screen.size();
    terminal.type("\x03");
    ASSERT_TRUE(terminal.expect_after(before, "^C\r\r\nOS9: "))
        << "the command ends, the shell prompts on a new line: "
        << testing::PrintToString(terminal.screen);
    // Proves that the shell still reads and runs commands after the interrupt, not merely that a
    // prompt was drawn.
    terminal.type("echo alive\n");
    ASSERT_TRUE(terminal.expect("\nalive\r")) << testing::PrintToString(terminal.screen);
    terminal.type("\x04");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

// With its commands given as parameters the shell has no prompt to return to, so the interrupt
// ends it with the command, and what follows the semicolon does not run.
TEST_F(shell, AKeyboardInterruptEndsAShellGivenItsCommands) {
    pty_session terminal;
    if (!terminal.start(session, {"shell", "tee; echo not run"})) GTEST_SKIP() << "no pty";
    ASSERT_TRUE(tee_reads_the_terminal(terminal)) << testing::PrintToString(terminal.screen);
    terminal.type("\x03");
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 3) << "the signal code S$Intrpt";
    EXPECT_EQ(terminal.screen.find("not run"), std::string::npos);
    EXPECT_TRUE(terminal.attributes_restored());
}

// sh_memsize (a test module asking for three pages itself) shows the data
// area it was given and its parameters: #N pages and #Nk KiB reach F$Fork
// and F$Chain, and the word leaves the parameters.
class shell_memory : public shell {
protected:
    // The base class has to install the commands first, since shell, tee, list and echo are used
    // beside the test module.
    void SetUp() override {
        shell::SetUp();
        std::ifstream module(SH_MEMSIZE, std::ios::binary);
        // A fatal failure in SetUp keeps the test body from running, so a module that was not
        // built is reported by its path and not as a row of wrong outputs.
        ASSERT_TRUE(module) << SH_MEMSIZE;
        std::ostringstream bytes;
        bytes << module.rdbuf();
        session.root.write("CMDS/sh_memsize", bytes.str());
    }
};

// A page is 256 bytes and the size is printed in hex: #20 gives 20 * 256 = 5120, or 1400, and #8k
// gives 2000. The module's own 3 pages, 0300, are the least it gets, so #1 changes nothing. In
// quotes the word is an ordinary parameter.
TEST_F(shell_memory, GivesTheCommandTheDataPagesAskedFor) {
    struct {
        std::string line, out;
    } cases[] = {
        {"sh_memsize two words", "size 0300\ntwo words\n"}, // the module's own size
        {"sh_memsize #20", "size 1400\n\n"},
        {"sh_memsize #0020 x", "size 1400\nx\n"},
        {"sh_memsize #8k", "size 2000\n\n"},
        {"sh_memsize #8K x", "size 2000\nx\n"},
        {"sh_memsize #1 less than its own", "size 0300\nless than its own\n"},
        {"sh_memsize #40k src  two", "size a000\nsrc  two\n"},
        {"sh_memsize src #40k", "size a000\nsrc\n"},
        {"sh_memsize a #40k b", "size a000\na b\n"},
        {"sh_memsize #20>out; list out", "size 1400\n\n"},
        {"sh_memsize #20!tee", "size 1400\n\n"},
        {"sh_memsize ! sh_memsize #30", "size 1e00\n\n"},
        {"ex sh_memsize #25 chained", "size 1900\nchained\n"},
        {"sh_memsize \"#20\"", "size 0300\n\"#20\"\n"},
    };
    for (const auto& c : cases) {
        os9_result result = line(c.line);
        EXPECT_EQ(result.out, c.out) << c.line;
        EXPECT_EQ(result.err, "") << c.line;
        EXPECT_EQ(result.exit_status, 0) << c.line;
        // One case writes out; it is removed so that the name is free again. For the other cases
        // there is nothing to delete and the call has no effect.
        unlink(session.work.file("out").c_str());
    }

    // A background command gets its memory too: 30 pages are 7680 bytes, or 1e00. The w makes sure
    // its output is complete before the shell ends.
    os9_result result = line("sh_memsize #30 &; w");
    EXPECT_EQ(result.out, "size 1e00\n\n");
    EXPECT_TRUE(is_background_note(result.err)) << result.err;
}

// The size must be at most 255 pages, so #256 and #64k, which is the same, give error 207 and name
// the word. A word that is no number, or has letters after it other than k, gives 235.
TEST_F(shell_memory, ReportsAMemorySizeItCannotGiveAndRunsNothing) {
    struct {
        std::string line, err;
        int status;
    } cases[] = {
        {"sh_memsize #256 x", failed("shell", "#256", 207, "- Memory Full"), 207},
        {"sh_memsize #64k", failed("shell", "#64k", 207, "- Memory Full"), 207},
        {"sh_memsize #99999999", failed("shell", "#99999999", 207, "- Memory Full"), 207},
        {"sh_memsize #", failed("shell", "#", 235, "- Bad Name"), 235},
        {"sh_memsize #12x", failed("shell", "#12x", 235, "- Bad Name"), 235},
        {"sh_memsize #k", failed("shell", "#k", 235, "- Bad Name"), 235},
        {"sh_memsize #300 ! sh_memsize", failed("shell", "#300", 207, "- Memory Full"), 207},
        {"ex sh_memsize #300", failed("shell", "#300", 207, "- Memory Full"), 207},
        // Within 255 pages but more than there is: the runner's answer.
        {"sh_memsize #255", failed("shell", "sh_memsize", 237, "- System Ram Full"), 237},
    };
    for (const auto& c : cases) {
        os9_result result = line(c.line);
        // The case with a pipe matters most here: the second sh_memsize has no size asked for, yet
        // it must not start when the first is refused.
        EXPECT_EQ(result.out, "") << c.line;
        EXPECT_EQ(result.err, c.err) << c.line;
        EXPECT_EQ(result.exit_status, c.status) << c.line;
    }

    // The refusal ends that command and not the line, and the status is then that of the echo
    // after it.
    os9_result result = line("sh_memsize #300; echo goes on");
    EXPECT_EQ(result.out, "goes on\n");
    EXPECT_EQ(result.err, failed("shell", "#300", 207, "- Memory Full"));
    EXPECT_EQ(result.exit_status, 0);
}

} // namespace
