// os9run as a user runs it: real module files in a temporary OS-9 root,
// standard input from a file, standard output and error and the exit
// status compared exactly.
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/os9/kernel/kernel_fixture.h"
#include "tests/os9/kernel/module_builder.h"
#include "tests/support/process.h"

namespace {

namespace sc = service_code;

// Small 6809 programs are assembled byte by byte with code_writer, stored as modules under CMDS by
// install, and run by the real os9run in a process of its own. A call to run goes through spec,
// which collects program, arguments, environment and input, then run_process, and result_of
// reduces the outcome to this struct. The fixture's environment and program are read anew for each
// run, so a test changes them before calling run. The machine cannot be inspected from here: a
// test program shows what happened through its output and its exit status.
struct run_result {
    int exit_status = -1; // -1 when os9run did not exit normally
    std::string output;
    std::string errors;
};

// Commands and working files live in separate folders. A command is found through the OS-9 root
// alone, while plain file names such as in.bin refer to the work folder.
class runner_test : public ::testing::Test {
protected:
    scratch_directory root; // the OS-9 root, with CMDS
    scratch_directory work; // the host working directory of the run
    // This is the whole environment of the run, not an addition to the test's own: with an empty
    // list os9run finds neither OSNINEDIR nor HOME.
    std::vector<std::string> environment;
    // The built binary by default; install_program switches it to the copy in the root folder.
    std::string program = OS9RUN_BIN;

    void SetUp() override { environment = {"OSNINEDIR=" + root.path()}; }

    // Installing the same command again replaces its module, which the chain test uses to try
    // several targets under one name.
    void install(const std::string& command, const module_fields& fields) const {
        root.write_bytes("CMDS/" + command, build_module(fields));
    }

    // os9run from the work folder with the environment, standard input
    // from a file holding the input.
    process_spec spec(const std::vector<std::string>& arguments, const std::string& input) const {
        // Each spec writes to the same file name, so the input of one run replaces that of the run
        // before.
        work.write_bytes("stdin", {input.begin(), input.end()});
        process_spec spec;
        spec.path = program;
        // By convention argv[0] is the program itself; the command for os9run starts at argv[1].
        spec.argv = {program};
        spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
        spec.input_file = work.path() + "/stdin";
        spec.environment = environment;
        spec.directory = work.path();
        return spec;
    }

    // Shared by run, which waits for the end, and by the interrupt test, which finishes a running
    // process itself.
    static run_result result_of(const process_result& run) {
        return {run.exit_status, run.out, run.err};
    }

    run_result run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        return result_of(run_process(spec(arguments, input)));
    }

    // A copy of os9run at bin/os9run in the root folder, laid out like an
    // installation, so the root that comes with the program is the test's.
    void install_program() {
        std::ifstream original(OS9RUN_BIN, std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole binary is read.
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(original), {}};
        root.write_bytes("bin/os9run", bytes);
        program = root.path() + "/bin/os9run";
        // The copied bytes carry no file mode, so the execute permission has to be set before the
        // copy can be run.
        chmod(program.c_str(), 0755);
    }
};

// Writes the text (which ends with CR) on the path and exits with the code.
module_fields line_and_exit(const std::string& name, uint8_t path, const std::string& text,
                            uint8_t code) {
    // The text is addressed relative to the PC, so the code does not depend on where it is loaded.
    // The length for Y is the distance between the two labels around the text and so counts the
    // CR.
    code_writer c;
    c.lea_pcr(0x30, "text")                    // LEAX text,PCR
        .distance({0x10, 0x8E}, "text", "end") // LDY #length
        .bytes({0x86, path})                   // LDA #path
        .os9(sc::writln)
        .bytes({0xC6, code}) // LDB #code
        .os9(sc::exit)
        .label("text")
        .text(text)
        .label("end");
    // Fields not named here keep the defaults of module_fields.
    return {.name = name, .body = c.finish()};
}

// Writes its parameter string on path 1 and exits with 0.
module_fields echo_parameters(const std::string& name) {
    // A new program finds X at its parameters and their length in D. Moving D to Y is therefore
    // all that the write needs, but it must come first, because loading the path into A destroys
    // the high half of D.
    code_writer c;
    c.bytes({0x1F, 0x02}) // TFR D,Y: the length, CR included
        .bytes({0x86, 0x01})
        .os9(sc::writln)
        .bytes({0x5F}) // CLRB
        .os9(sc::exit);
    return {.name = name, .body = c.finish()};
}

// The CR that ends an OS-9 line comes out as a host newline. The exit code turns up twice, in the
// error line and as the host's status.
TEST_F(runner_test, AProgramWritesALineAndExitsWithItsStatus) {
    install("hello", line_and_exit("hello", 1, "Hello from OS-9\r", 3));
    run_result result = run({"hello"});
    EXPECT_EQ(result.output, "Hello from OS-9\n");
    EXPECT_EQ(result.errors, "ERROR #3 \n");
    EXPECT_EQ(result.exit_status, 3);
}

// Path 2 is the host's standard error, so a program's own text there is told from an error line
// only by its content.
TEST_F(runner_test, ExitWithZeroPrintsNothing) {
    install("quiet", line_and_exit("quiet", 2, "on path two\r", 0));
    run_result result = run({"quiet"});
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "on path two\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST_F(runner_test, TheArgumentsBecomeTheParameterString) {
    install("params", echo_parameters("params"));
    install("shell", echo_parameters("shell"));
    struct example {
        std::vector<std::string> arguments;
        std::string output;
    };
    // Arguments are joined with one blank each, so an empty one leaves two blanks in a row, and
    // "-e" behind the command belongs to the program, not to os9run. With no arguments after the
    // command the string is a lone CR. PARAMS in capitals still finds params. Its 255 characters
    // and the CR make exactly 256 bytes, the largest string that fits.
    for (const example& e :
         {example{{"params", "-e", "x"}, "-e x\n"},
          example{{"params", "file1", "file2"}, "file1 file2\n"},
          example{{"params", "a", "", "b"}, "a  b\n"}, example{{"params"}, "\n"},
          example{{}, "\n"}, // the default command is shell
          example{{"PARAMS", std::string(255, 'p')}, std::string(255, 'p') + "\n"}}) {
        run_result result = run(e.arguments);
        EXPECT_EQ(result.output, e.output) << e.arguments.size();
        EXPECT_EQ(result.exit_status, 0);
    }
}

TEST_F(runner_test, ArgumentsBeyondTheParameterAreaAreRefused) {
    install("params", echo_parameters("params"));
    // 200 + 1 blank + 56 + CR makes 258 bytes, two more than the area holds. The program must not
    // run with a shortened string, so its output has to be empty.
    run_result result = run({"params", std::string(200, 'a'), std::string(56, 'b')});
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "os9run: the arguments do not fit the 256-byte OS-9 parameter area\n");
    EXPECT_EQ(result.exit_status, 1);
}

TEST_F(runner_test, AMissingCommandPrintsTheErrorLineAndWhereItLooked) {
    // The root exists but lacks the command. The second line names the folder that was searched
    // and the variable the root came from, and the cases below vary both.
    run_result result = run({"nosuchcommand", "x"});
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "ERROR #216 - Path Name Not Found\n"
                             "os9run: no module nosuchcommand in " +
                                 root.path() + "/CMDS (the OS-9 root is " + root.path() +
                                 ", from OSNINEDIR)\n");
    EXPECT_EQ(result.exit_status, 1);

    // Here the root folder itself is missing, and the message says so instead of naming just the
    // command.
    std::string nowhere = work.path() + "/no-such-root";
    environment = {"OSNINEDIR=" + nowhere};
    result = run({"dir"});
    EXPECT_EQ(result.errors, "ERROR #216 - Path Name Not Found\n"
                             "os9run: no module dir in " +
                                 nowhere + "/CMDS (the OS-9 root " + nowhere +
                                 ", from OSNINEDIR, does not exist)\n");
    EXPECT_EQ(result.exit_status, 1);

    environment = {"HOME=" + root.path()};
    // Writing another command creates the OS9 folder under HOME, so that it is accepted as the
    // root while dir is still missing.
    root.write_bytes("OS9/CMDS/other", build_module(echo_parameters("other")));
    result = run({"dir"});
    EXPECT_EQ(result.errors, "ERROR #216 - Path Name Not Found\n"
                             "os9run: no module dir in " +
                                 root.path() + "/OS9/CMDS (the OS-9 root is " + root.path() +
                                 "/OS9, from HOME)\n");
    environment = {"OSNINEDIR=" + root.path()};

    // An unknown device fails before any folder is searched, so the line about the OS-9 root is
    // absent.
    result = run({"/nosuchdevice/cmd"});
    EXPECT_EQ(result.errors, "ERROR #221 - Module Not Found\n");
    EXPECT_EQ(result.exit_status, 1);
}

TEST_F(runner_test, AModuleFileTooLargeForMemoryIsNotRun) {
    std::vector<uint8_t> module = build_module(line_and_exit("big", 1, "ran\r", 0));
    // Memory from $0800 to the end of the image is $F800 bytes, and the file is one byte longer.
    // The module at its start is well formed and would print "ran", so the size of the file alone
    // decides.
    module.resize(0xF801, 0);
    root.write_bytes("CMDS/big", module);
    run_result result = run({"big"});
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "ERROR #207 - Memory Full\n");
    EXPECT_EQ(result.exit_status, 1);
}

TEST_F(runner_test, WithoutARootTheRunnerRefusesToStart) {
    // The copy stands in a folder with no installed root beside it. The built binary might find
    // one near its own place, and then the refusal would not be seen.
    install_program();
    environment = {};
    run_result result = run({"hello"});
    EXPECT_EQ(result.errors, "os9run: set OSNINEDIR or HOME to locate the OS-9 root\n");
    EXPECT_EQ(result.exit_status, 1);
}

TEST_F(runner_test, WithoutOsninedirOrHomeOs9TheInstalledRootServes) {
    install_program();
    // The installed root is found from the program's own place: the share folder next to bin.
    root.write_bytes("share/tavo/os9/CMDS/hello",
                     build_module(line_and_exit("hello", 1, "shared\r", 0)));
    // The first run has no variables at all; the second has a HOME without an OS9 folder, which
    // must be passed over and not end the search.
    for (const std::vector<std::string>& variables :
         {std::vector<std::string>{}, {"HOME=" + work.path()}}) {
        environment = variables;
        run_result result = run({"hello"});
        EXPECT_EQ(result.output, "shared\n") << variables.size();
        EXPECT_EQ(result.exit_status, 0);
    }
    root.write_bytes("home/OS9/CMDS/hello", build_module(line_and_exit("hello", 1, "home\r", 0)));
    environment = {"HOME=" + root.path() + "/home"};
    EXPECT_EQ(run({"hello"}).output, "home\n") << "HOME/OS9 comes first";
}

TEST_F(runner_test, WithoutOsninedirTheRootIsInHome) {
    environment = {"HOME=" + root.path()};
    root.write_bytes("OS9/CMDS/hello", build_module(line_and_exit("hello", 1, "home\r", 0)));
    run_result result = run({"hello"});
    EXPECT_EQ(result.output, "home\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST_F(runner_test, AProgramEchoesTheLinesOfStandardInput) {
    // The data area at U serves as the line buffer. F$Exit is reached with B = 0 after the end of
    // the input, because CLRB runs only when the error is 211; with a different error the branch
    // skips it and B becomes the exit status.
    code_writer c;
    c.label("loop")
        .bytes({0x30, 0xC4})             // LEAX ,U
        .bytes({0x10, 0x8E, 0x00, 0x50}) // LDY #80
        .bytes({0x4F})                   // CLRA: path 0
        .os9(sc::readln)
        .branch(0x25, "done") // BCS
        .bytes({0x86, 0x01})
        .os9(sc::writln)
        .branch(0x20, "loop")
        .label("done")
        .bytes({0xC1, 211}) // CMPB #E$EOF
        .branch(0x26, "fail")
        .bytes({0x5F})
        .label("fail")
        .os9(sc::exit);
    install("echo", {.name = "echo", .body = c.finish()});
    // The empty line is read as a lone CR and must not be taken for the end of the input. The last
    // line has no newline, and none may be added on output.
    run_result result = run({"echo"}, "one\ntwo words\n\nlast");
    EXPECT_EQ(result.output, "one\ntwo words\n\nlast");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);
}

TEST_F(runner_test, AProgramCopiesAFile) {
    // Byte 0 of the data area keeps the input path, byte 1 the output path, and the buffer starts
    // at byte 2. Opening the first file leaves X behind its name, so the create that follows takes
    // the second name without loading X again. Y is not reloaded between read and write, so a
    // short block is written with the length that was read.
    code_writer c;
    c.bytes({0x86, 0x01}) // LDA #READ.
        .os9(sc::open)
        .branch(0x25, "fail")
        .bytes({0xA7, 0xC8, 0x00}) // STA 0,U
        .bytes({0x86, 0x02})       // LDA #WRITE.
        .os9(sc::create)
        .branch(0x25, "fail")
        .bytes({0xA7, 0xC8, 0x01}) // STA 1,U
        .label("loop")
        .bytes({0xA6, 0xC8, 0x00})       // LDA 0,U
        .bytes({0x30, 0xC8, 0x02})       // LEAX 2,U
        .bytes({0x10, 0x8E, 0x00, 0x64}) // LDY #100
        .os9(sc::read)
        .branch(0x25, "end")
        .bytes({0xA6, 0xC8, 0x01}) // LDA 1,U
        .os9(sc::write)
        .branch(0x25, "fail")
        .branch(0x20, "loop")
        .label("end")
        .bytes({0xC1, 211})
        .branch(0x26, "fail")
        .bytes({0xA6, 0xC8, 0x01})
        .os9(sc::close)
        .branch(0x25, "fail")
        .bytes({0x5F})
        .label("fail")
        .os9(sc::exit);
    install("copy", {.name = "copy", .body = c.finish()});
    std::vector<uint8_t> data;
    // 1000 bytes need ten blocks of 100. As 7 and 256 have no common factor, all 256 byte values
    // occur, CR and LF among them, so a changed line end would show in the copy.
    for (int i = 0; i < 1000; i++)
        data.push_back(static_cast<uint8_t>(i * 7));
    work.write_bytes("in.bin", data);
    run_result result = run({"copy", "in.bin", "out.bin"});
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(work.read_bytes("out.bin"), data);

    // The failed open leaves 216 in B and the program exits with it, so the status is 216 and not
    // the 1 that os9run gives when the command itself is missing.
    result = run({"copy", "missing.bin", "other.bin"});
    EXPECT_EQ(result.errors, "ERROR #216 - Path Name Not Found\n");
    EXPECT_EQ(result.exit_status, 216);
}

TEST_F(runner_test, AProgramForksAChildThatWritesIntoAPipe) {
    // The child inherits path 1, so the parent puts the pipe there before the fork: it keeps a
    // duplicate of standard output, closes path 1 and duplicates the pipe, which takes the free
    // number. U is saved on the stack because F$Fork needs it for the parameters; PULS U leaves
    // the flags alone, so the branch after it still tests the carry of the fork. Afterwards
    // standard output goes back to path 1, the line is read from the pipe, and F$Wait supplies the
    // exit code in B.
    code_writer parent;
    parent.lea_pcr(0x30, "pipe")
        .bytes({0x86, 0x03}) // LDA #UPDAT.
        .os9(sc::open)
        .branch(0x25, "fail")
        .bytes({0xA7, 0xC8, 0x00}) // STA 0,U: the pipe
        .bytes({0x86, 0x01})
        .os9(sc::dup)
        .branch(0x25, "fail")
        .bytes({0xA7, 0xC8, 0x01}) // STA 1,U: standard output kept aside
        .bytes({0x86, 0x01})
        .os9(sc::close)
        .bytes({0xA6, 0xC8, 0x00})
        .os9(sc::dup)        // the pipe becomes path 1
        .bytes({0x34, 0x40}) // PSHS U
        .lea_pcr(0x30, "child")
        .lea_pcr(0x33, "parameters")
        .bytes({0x86, 0x11, 0x5F}) // LDA #PRGRM+OBJCT, CLRB
        .os9(sc::fork)
        .bytes({0x35, 0x40}) // PULS U
        .branch(0x25, "fail")
        .bytes({0x81, 0x02}) // CMPA #2
        .branch(0x26, "wrong")
        .bytes({0x86, 0x01})
        .os9(sc::close)
        .bytes({0xA6, 0xC8, 0x01})
        .os9(sc::dup) // standard output back on path 1
        .bytes({0xA6, 0xC8, 0x01})
        .os9(sc::close)
        .bytes({0xA6, 0xC8, 0x00})
        .bytes({0x30, 0xC8, 0x02})
        .bytes({0x10, 0x8E, 0x00, 0x50})
        .os9(sc::readln)
        .branch(0x25, "fail")
        .bytes({0x86, 0x01})
        .os9(sc::writln)
        .os9(sc::wait)
        .branch(0x25, "fail")
        .os9(sc::exit) // with the child's exit code
        .label("wrong")
        .bytes({0xC6, 99})
        .label("fail")
        .os9(sc::exit)
        .label("pipe")
        .text("/pipe\r")
        .label("child")
        .text("kid   \r")
        .label("parameters")
        .text("hello child\r");
    install("parent", {.name = "parent", .body = parent.finish()});
    code_writer child;
    // The child sends its parameters to path 1 without knowing that it is a pipe, and exits with
    // 5.
    child.bytes({0x1F, 0x02, 0x86, 0x01}).os9(sc::writln).bytes({0xC6, 0x05}).os9(sc::exit);
    install("kid", {.name = "kid", .body = child.finish()});

    run_result result = run({"parent"});
    EXPECT_EQ(result.output, "hello child\n");
    EXPECT_EQ(result.errors, "ERROR #5 \n") << "only the runner's command reports its status";
    EXPECT_EQ(result.exit_status, 5);
}

// The program prints its own line first, so a test can tell that it ran even when the chain fails.
// U may be overwritten with the parameter address, since nothing needs the data area afterwards.
module_fields chain_to(const std::string& target) {
    code_writer c;
    c.lea_pcr(0x30, "text")
        .distance({0x10, 0x8E}, "text", "name")
        .bytes({0x86, 0x01})
        .os9(sc::writln)
        .lea_pcr(0x30, "name")
        .lea_pcr(0x33, "parameters")
        .bytes({0x86, 0x11, 0x5F})
        .os9(sc::chain)
        .os9(sc::exit) // only when the chain failed
        .label("text")
        .text("first\r")
        .label("name")
        .text(target + "\r")
        .label("parameters")
        .text("chained once\r");
    return {.name = "first", .body = c.finish()};
}

TEST_F(runner_test, AProgramChainsToAnother) {
    install("second", echo_parameters("second"));
    install("first", chain_to("second"));
    run_result result = run({"first"});
    EXPECT_EQ(result.output, "first\nchained once\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);

    // A missing file is noticed when the old program can no longer go on: the run ends with status
    // 1, and the F$Exit behind the chain is not reached.
    install("first", chain_to("missing"));
    result = run({"first"});
    EXPECT_EQ(result.output, "first\n");
    EXPECT_EQ(result.errors, "ERROR #216 - Path Name Not Found\n");
    EXPECT_EQ(result.exit_status, 1);

    // An unknown device is noticed earlier. The chain returns with 221 in B, and the program's own
    // F$Exit makes that the status.
    install("first", chain_to("/nosuchdevice/x"));
    result = run({"first"});
    EXPECT_EQ(result.errors, "ERROR #221 - Module Not Found\n");
    EXPECT_EQ(result.exit_status, 221);
}

TEST_F(runner_test, AnUnknownServiceFailsAndTheProgramGoesOn) {
    // The length of 16 in Y is only an upper limit, as the line ends at its CR. The unknown
    // service is called twice, yet the message is expected once; B still holds 208 at the exit.
    code_writer c;
    c.lea_pcr(0x30, "text")
        .bytes({0x10, 0x8E, 0x00, 0x10, 0x86, 0x01})
        .os9(sc::writln)
        .os9(0x0B) // F$SSpd
        .os9(0x0B)
        .os9(sc::exit) // with the error code
        .label("text")
        .text("before\r");
    install("spd", {.name = "spd", .body = c.finish()});
    run_result result = run({"spd"});
    EXPECT_EQ(result.output, "before\n");
    EXPECT_EQ(result.errors,
              "os9run: service $0b (F$SSpd) not provided\nERROR #208 - Illegal Service Request\n");
    EXPECT_EQ(result.exit_status, 208);
}

TEST_F(runner_test, AnInvalidInstructionIsReportedAndFails) {
    // A transfer from an 8-bit to a 16-bit register is refused. The body starts at $0800 + 13 + 4
    // = $0811, and the reported pc of $0813 is already past the two-byte instruction.
    install("halt", {.name = "halt", .body = {0x1F, 0x81}}); // TFR A,X
    run_result result = run({"halt"});
    EXPECT_EQ(result.errors, "\r\ninvalid transfer register : pc = [0813], ir = [001f]\r\n");
    EXPECT_EQ(result.exit_status, 1);
}

TEST_F(runner_test, SleepLastsItsTimeDespiteTheAlarm) {
    code_writer c;
    c.bytes({0x8E, 0x00, 0x96}) // LDX #150: one whole second
        .os9(sc::sleep)
        .bytes({0x5F})
        .os9(sc::exit);
    install("nap", {.name = "nap", .body = c.finish()});
    auto begin = std::chrono::steady_clock::now();
    run_result result = run({"nap"});
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(result.exit_status, 0);
    // Only a lower bound is checked, so a slow host cannot make the test fail. The steady clock is
    // not moved by changes to the system time.
    EXPECT_GE(took.count(), 0.95);
}

TEST_F(runner_test, AnInterruptEndsTheProgramWithTheHostsStatus) {
    // The program loops for good, so only the signal can end the run.
    code_writer c;
    c.lea_pcr(0x30, "text")
        .bytes({0x10, 0x8E, 0x00, 0x10, 0x86, 0x02})
        .os9(sc::writln)
        .label("loop")
        .bytes({0x8E, 0x00, 0x64}) // LDX #100
        .os9(sc::sleep)
        .branch(0x20, "loop")
        .label("text")
        .text("ready\r");
    install("forever", {.name = "forever", .body = c.finish()});
    // The process is started without waiting for its end, since the signal has to be sent while it
    // runs.
    running_process forever(spec({"forever"}, ""));
    // Path 2 is unbuffered: the line shows that the handlers are in place.
    ASSERT_TRUE(forever.expect_error("ready\n"));
    forever.send(SIGINT);
    run_result result = result_of(forever.finish());
    EXPECT_EQ(result.errors, "ready\n\n") << "a new line after the interrupted output";
    // 130 is 128 + 2, the usual shell status for a program ended by SIGINT.
    EXPECT_EQ(result.exit_status, 130);
}

} // namespace
