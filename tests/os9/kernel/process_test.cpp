// Process services: fork, wait, chain, exit, memory, bitmaps, time, sleep.
#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os9/io/error_output.h"
#include "tests/os9/kernel/kernel_fixture.h"
#include "tests/os9/kernel/module_builder.h"

namespace {

// The tests set the registers of the emulated machine by hand, run OS-9 services by number through
// call, and read the answer back from the registers: carry set means failure, with the error code
// in B. Services that may end the process, fork it or print run inside run_to_exit, which hands
// back the exit status and the captured output, so code in there reports through printf or _exit.
// Tests that need a real module store it with write_command first. Names and parameters lie in
// machine memory and end with CR.
class process_test : public kernel_test {
protected:
    // No length is passed on, so the parameters must bring their own CR as the end mark.
    void start(const std::string& name, const std::string& parameters) {
        machine->start_program(name.c_str(), reinterpret_cast<const uint8_t*>(parameters.data()));
    }
};

// The module of $0123 bytes takes pages $08 and $09, so the data area begins at $0A00. Storage of
// $0200 gives three pages, hence the first answer of $0300.
TEST_F(process_test, MemGrowsAndShrinksTheDataAreaInWholePages) {
    write_command("prog", module_of_size("prog", 0x0123, 0x0200));
    start("prog", "\r");
    struct example {
        uint16_t asked;
        uint16_t size; // D after the call
        bool fails;
    };
    // The examples build on each other, so their order matters. Asking for 0 only reports the
    // size, $1234 rounds up to $1300, and $0101 shrinks the area to $0200. $F100 would end at
    // $0A00 + $F100 = $FB00, past $FA00, and is refused, while $F000 ends exactly at $FA00. The
    // last 0 reads that size back.
    for (const example& e : {example{0, 0x0300, false}, example{0x1234, 0x1300, false},
                             example{0x0101, 0x0200, false}, example{0xF100, 0x0200, true},
                             example{0xF000, 0xF000, false}, example{0, 0xF000, false}}) {
        machine->d = e.asked;
        machine->cc = 0;
        call(0x07);
        EXPECT_EQ(carry(), e.fails) << e.asked;
        if (e.fails) {
            EXPECT_EQ(machine->b, 207);
            continue;
        }
        EXPECT_EQ(machine->d, e.size) << e.asked;
        EXPECT_EQ(machine->y, 0x0A00 + e.size) << e.asked;
    }
    // Grown to the top of usable memory: every page below $FA00 is in use.
    EXPECT_EQ(machine->memory[0x0200 + 0xF9 / 8] & (0x80 >> (0xF9 % 8)), 0x80 >> (0xF9 % 8));
}

// X points to the bitmap, D is the first bit and Y the number of bits; bit 0 is the high bit of
// the first byte. Bits 6 to 9 are therefore the last two of one byte, $03, and the first two of
// the next, $C0.
TEST_F(process_test, AllBitAndDelBitChangeTheBitsOfARange) {
    machine->x = 0x1000;
    machine->d = 6;
    machine->y = 4;
    call(0x13);
    EXPECT_EQ(bytes_at(0x1000, 3), (std::vector<uint8_t>{0x03, 0xC0, 0x00}));
    EXPECT_EQ(machine->x, 0x1000);
    EXPECT_EQ(machine->d, 6);
    EXPECT_EQ(machine->y, 4);
    // Bits 7 and 8 lie on both sides of the byte border. Clearing them leaves bits 6 and 9, that
    // is $02 and $40.
    machine->d = 7;
    machine->y = 2;
    call(0x14);
    EXPECT_EQ(bytes_at(0x1000, 2), (std::vector<uint8_t>{0x02, 0x40}));
    // A count of zero must leave the bitmap as it is.
    machine->y = 0;
    call(0x13);
    EXPECT_EQ(bytes_at(0x1000, 2), (std::vector<uint8_t>{0x02, 0x40}));
}

TEST_F(process_test, AllBitAndDelBitStopAtTheEndOfTheImage) {
    machine->memory[0x0000] = 0x00;
    machine->x = 0xFFFF;
    machine->d = 4;
    // Only four of the 20 bits fit into the byte at $FFFF. The other 16 would lie past the image
    // and must not wrap round to $0000, so that byte holds the opposite value before each call to
    // show a stray write.
    machine->y = 20;
    call(0x13);
    EXPECT_EQ(machine->memory[0xFFFF], 0x0F);
    EXPECT_EQ(machine->memory[0x0000], 0x00);
    machine->memory[0x0000] = 0xFF;
    machine->d = 0;
    machine->y = 0xFFFF;
    call(0x14);
    EXPECT_EQ(machine->memory[0xFFFF], 0x00);
    EXPECT_EQ(machine->memory[0x0000], 0xFF);
}

TEST_F(process_test, TimeWritesTheLocalTime) {
    for (;;) {
        time_t before = time(nullptr);
        machine->x = 0x2000;
        call(0x15);
        if (time(nullptr) != before) continue; // the second changed under the call
        tm local;
        localtime_r(&before, &local);
        // tm_year counts from 1900 and goes into one byte, so 2001 is 101. tm_mon counts from 0,
        // hence the added 1.
        EXPECT_EQ(bytes_at(0x2000, 6),
                  (std::vector<uint8_t>{
                      static_cast<uint8_t>(local.tm_year), static_cast<uint8_t>(local.tm_mon + 1),
                      static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_hour),
                      static_cast<uint8_t>(local.tm_min), static_cast<uint8_t>(local.tm_sec)}));
        EXPECT_EQ(machine->x, 0x2000);
        break;
    }
}

TEST_F(process_test, IdIsProcessOneAndTheHostUser) {
    call(0x0C);
    EXPECT_EQ(machine->a, 1);
    // The host's user id is cut to the 16 bits that Y can hold.
    EXPECT_EQ(machine->y, static_cast<uint16_t>(getuid()));
}

TEST_F(process_test, ExitEndsTheProcessWithB) {
    struct example {
        uint8_t code;
        std::string message;
    };
    // Code 0 prints no line. Code 3 has no text of its own, so its line ends with the blank after
    // the number.
    for (const example& e : {example{0, ""}, example{3, "ERROR #3 \n"},
                             example{216, "ERROR #216 - Path Name Not Found\n"}}) {
        machine->b = e.code;
        forget_error_output(); // each example is a run of its own
        child_result result = run_to_exit([&] { call(0x06); });
        EXPECT_EQ(result.exit_status, e.code);
        EXPECT_EQ(result.errors, e.message);
        EXPECT_EQ(result.output, "");
    }
}

TEST_F(process_test, WaitWithoutChildrenReportsNoChildren) {
    machine->cc = 0;
    call(0x04);
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 226);
}

TEST_F(process_test, WaitReturnsTheChildsExitCode) {
    struct example {
        std::string why;
        void (*child)();
        uint8_t code;
    };
    // The host keeps the low eight bits of an exit status, so $1FF arrives as $FF. A child killed
    // by a signal has no exit status, and F$Wait gives 228 for it.
    for (const example& e : {example{"exit code", [] { _exit(5); }, 5},
                             example{"exit code above 255", [] { _exit(0x1FF); }, 0xFF},
                             example{"killed by a signal", [] { raise(SIGKILL); }, 228}}) {
        pid_t child = fork();
        // The function must end the child. If it returned, the child would go on as a second copy
        // of the test.
        if (child == 0) e.child();
        machine->cc = 0;
        call(0x04);
        EXPECT_FALSE(carry()) << e.why;
        EXPECT_EQ(machine->a, 0) << "a host child F$Fork did not make has no OS-9 id";
        EXPECT_EQ(machine->b, e.code) << e.why;
    }
}

// F$Fork here forks the test process itself: the child side starts the
// module and then leaves through _exit with what the test should see.
TEST_F(process_test, ForkStartsTheModuleInAChildProcess) {
    // The entry point lies behind 13 header bytes, 3 bytes of name and 6 more: $0800 + 22 = $0816,
    // the PC the child checks.
    write_command("kid", module_of_size("kid", 0x0123, 0x0200, 0x11, 6));
    child_result result = run_to_exit([&] {
        pid_t parent = getpid();
        machine->a = 1; // an SWI routine and an intercept of the parent's program
        machine->x = 0x1234;
        call(0x0E);
        machine->x = 0x1111;
        call(0x09);
        put_text(0x2000, "kid   \r");
        put_text(0x2100, "one two\r");
        machine->x = 0x2000;
        machine->u = 0x2100;
        machine->b = 0; // the module's own data area
        call(0x03);
        // Both processes return from the call, and the process id tells them apart. The child's
        // exit code is its finding: 7 when all is right, 9 when the registers are right but the
        // parent's routines are still set, 8 when the registers are wrong.
        if (getpid() != parent) {
            bool started = machine->pc == 0x0816 && machine->d == 8 && machine->y == 0x0D00 &&
                           bytes_at(machine->x, 8) == bytes_at(0x2100, 8);
            bool fresh =
                machine->process.swi_routines[1] == 0 && machine->process.intercept_routine == 0;
            _exit(started ? (fresh ? 7 : 9) : 8);
        }
        // X has moved over the name and its trailing blanks to the CR: $2000 + 6.
        printf("x=%04x a=%d carry=%d\n", machine->x, machine->a, carry());
        call(0x04);
        printf("a=%d b=%d\n", machine->a, machine->b);
    });
    EXPECT_EQ(result.output, "x=2006 a=2 carry=0\na=2 b=7\n");
}

// The module is opened on the child's side of the fork, so the parent learns of the failure
// through F$Wait.
TEST_F(process_test, AChildThatCannotOpenItsModuleEndsWithStatusOne) {
    child_result result = run_to_exit([&] {
        put_text(0x2000, "missing\r");
        put_text(0x2100, "\r");
        machine->x = 0x2000;
        machine->u = 0x2100;
        call(0x03);
        call(0x04);
        printf("b=%d\n", machine->b);
    });
    EXPECT_EQ(result.output, "b=1\n");
    EXPECT_EQ(result.errors, "ERROR #216 - Path Name Not Found\n");
}

// The first string has its CR at offset 300, beyond a 256-byte parameter area; the second fills
// $FFF0 to $FFFF and reaches the end of the image without one. The module itself exists, so a
// missing file cannot be the reason for the error.
TEST_F(process_test, ForkAndChainRefuseParametersWithoutACrInReach) {
    write_command("kid", module_of_size("kid", 0x0123));
    put_text(0x2000, "kid\r");
    put_text(0x3000, std::string(300, 'p') + "\r");
    put_text(0xFFF0, std::string(16, 'q'));
    for (uint8_t code : {0x03, 0x05}) {
        for (uint16_t parameters : {0x3000, 0xFFF0}) {
            machine->x = 0x2000;
            machine->u = parameters;
            machine->cc = 0;
            call(code);
            EXPECT_TRUE(carry());
            EXPECT_EQ(machine->b, 230);
            EXPECT_EQ(machine->x, 0x2000);
        }
    }
    call(0x04);
    EXPECT_EQ(machine->b, 226) << "no child was made";
    EXPECT_EQ(machine->memory[0x0800], 0) << "nothing was started";
}

// Unlike a missing module, a name of 600 characters is refused before any process is made: the
// caller itself gets carry and 215.
TEST_F(process_test, ForkRefusesANameThatCannotBecomeAPath) {
    put_text(0x2000, std::string(600, 'a') + "\r");
    put_text(0x3000, "\r");
    machine->x = 0x2000;
    machine->u = 0x3000;
    machine->cc = 0;
    call(0x03);
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 215);
    call(0x04);
    EXPECT_EQ(machine->b, 226) << "no child was made";
}

TEST_F(process_test, ChainReplacesTheProgram) {
    write_command("first", module_of_size("first", 0x0300, 0x0100));
    write_command("second", module_of_size("second", 0x0123, 0x0200, 0x11, 6));
    start("first", "\r");
    // Both routines point into the first program, whose code is about to be overwritten, so they
    // must not survive the chain.
    machine->a = 3;
    machine->x = 0x0850;
    call(0x0E);
    call(0x09);
    ASSERT_EQ(machine->process.intercept_routine, 0x0850);
    ASSERT_EQ(machine->process.swi_routines[3], 0x0850);
    fdes* standard_output = machine->paths[1];
    put_text(0x2000, "second\r");
    // The second module covers $0800 to $0922, so these parameters reach the new program only if
    // they are saved before it is loaded.
    put_text(0x0900, "p q\r"); // where the second module will lie
    machine->x = 0x2000;
    machine->u = 0x0900;
    machine->b = 0;
    call(0x05);
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->pc, 0x0800 + 13 + 6 + 6);
    EXPECT_EQ(machine->u, 0x0A00);
    EXPECT_EQ(machine->y, 0x0D00);
    EXPECT_EQ(machine->d, 4);
    EXPECT_EQ(bytes_at(machine->s, 4), (std::vector<uint8_t>{'p', ' ', 'q', 0x0D}));
    EXPECT_EQ(machine->paths[1], standard_output);
    EXPECT_EQ(machine->process.swi_routines[3], 0) << "the first program's routine is gone";
    EXPECT_EQ(machine->process.intercept_routine, 0);
    // The first module directory entry holds the address $0800 and the use count 1. The empty
    // entry behind it shows that the first program's module did not stay listed.
    EXPECT_EQ(machine->memory[0x0300], 0x08);
    EXPECT_EQ(machine->memory[0x0303], 1) << "the first program let its module go";
    EXPECT_EQ(machine->memory[0x0304] << 8 | machine->memory[0x0305], 0);
}

TEST_F(process_test, ChainToNoDeviceContinuesTheProgram) {
    put_text(0x2000, "/nosuchdevice/x\r");
    put_text(0x2100, "\r");
    machine->x = 0x2000;
    machine->u = 0x2100;
    call(0x05);
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 221);
    // The PC is just past the three-byte call, so the program goes on and can deal with the error
    // itself.
    EXPECT_EQ(machine->pc, call_address + 3);
}

// An empty body is enough: without a handler, SIGALRM would end the process.
void on_alarm(int) {}

TEST_F(process_test, SleepLastsDespiteARepeatingAlarm) {
    child_result result = run_to_exit([&] {
        signal(SIGALRM, on_alarm);
        // The alarm comes every 100 ms, so it breaks into the one-second sleep several times, and
        // the service has to sleep on for the remaining time after each one.
        itimerval timer{{0, 100000}, {0, 100000}};
        setitimer(ITIMER_REAL, &timer, nullptr);
        auto begin = std::chrono::steady_clock::now();
        machine->x = 60; // ticks of the 60 Hz clock: one second
        call(0x0A);
        std::chrono::duration<double> slept = std::chrono::steady_clock::now() - begin;
        printf("%s x=%d\n", slept.count() >= 0.99 ? "slept" : "woke early", machine->x);
    });
    EXPECT_EQ(result.output, "slept x=0\n");
}

} // namespace
