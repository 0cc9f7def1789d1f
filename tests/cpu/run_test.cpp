// The processor's run loop: the instruction trace and its line format, the
// attention hook at instruction boundaries, and halted set asynchronously.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/time.h>
#include <vector>

#include "tests/cpu/test_machine.h"

namespace {

std::string read_all(FILE* stream) {
    std::string text;
    rewind(stream);
    for (int c; (c = fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

// LDA #$12; LDX [$10,Y]; PSHS A,B,X; then TFR A,X, which halts the run.
const std::vector<uint8_t> traced_program = {0x86, 0x12, 0xAE, 0xB8, 0x10, 0x34, 0x16, 0x1F, 0x81};

TEST(Trace, OneFixedWidthLinePerInstructionWithTheRegistersAfterIt) {
    Machine m;
    m.load(0xC012, traced_program);
    m.load(0x0010, {0x40, 0x00}); // the pointer at Y + $10
    m.load(0x4000, {0xBE, 0xEF});
    m.pc = 0xC012;
    m.s = 0x0200;
    FILE* trace = tmpfile();
    ASSERT_NE(trace, nullptr);
    m.trace_instructions(trace);
    testing::internal::CaptureStderr();
    m.run();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_all(trace),
              "c012| 86 12          LDA #$12                cc=50 a=12 b=00 dp=00 x=0000 y=0000 "
              "u=0000 s=0200\n"
              "c014| ae b8 10       LDX [$10,Y]             cc=58 a=12 b=00 dp=00 x=beef y=0000 "
              "u=0000 s=0200\n"
              "c017| 34 16          PSHS A,B,X              cc=58 a=12 b=00 dp=00 x=beef y=0000 "
              "u=0000 s=01fc\n"
              "c019| 1f 81          TFR A,X                 cc=58 a=12 b=00 dp=00 x=beef y=0000 "
              "u=0000 s=01fc\n");
    fclose(trace);
}

// The trace reads code from the image: the machine sees the same accesses
// traced or not, and the five-byte instruction fills the bytes column.
TEST(Trace, TouchesNoDeviceAndFitsTheLongestInstruction) {
    const std::vector<uint8_t> program = {0x10, 0xAE, 0x99, 0x00, 0x10, 0x1F, 0x81};
    std::vector<Access> logs[2];
    std::string text;
    for (int traced = 0; traced < 2; traced++) {
        RecordingMachine m;
        load_bytes(m, 0x1000, program);
        m.load(0x0010, {0x20, 0x00});
        m.pc = 0x1000;
        FILE* trace = tmpfile();
        if (traced) m.trace_instructions(trace);
        testing::internal::CaptureStderr();
        m.run();
        testing::internal::GetCapturedStderr();
        logs[traced] = m.log;
        if (traced) text = read_all(trace);
        fclose(trace);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(text.substr(0, 48), "1000| 10 ae 99 00 10 LDY [$0010,X]           cc=");
}

// attend runs between instructions: the program stores 1, 2, 3 into $40
// and the machine notes the byte there at each attend.
class AttendingMachine final : public mc6809 {
public:
    std::vector<int> seen;
    int stop_after = 3;
    void attend() override {
        seen.push_back(memory[0x40]);
        if (static_cast<int>(seen.size()) == stop_after) halted = 1;
    }
    void write(uint16_t address, uint8_t byte) override {
        memory[address] = byte;
        attention = 1; // asks for attention in the middle of an instruction
    }
};

const std::vector<uint8_t> counting_program = {
    0x86, 0x01, 0x97, 0x40, // LDA #1; STA <$40
    0x4C, 0x97, 0x40,       // INCA; STA <$40
    0x4C, 0x97, 0x40,       // INCA; STA <$40
    0x20, 0xFE,             // BRA *
};

TEST(Attention, IsServedAtTheNextBoundaryAndTheRunGoesOn) {
    AttendingMachine m;
    load_bytes(m, 0x1000, counting_program);
    m.pc = 0x1000;
    m.run();
    EXPECT_EQ(m.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.pc, 0x100A); // stopped right after the third store
    EXPECT_EQ(m.attention, 0);
}

TEST(Attention, SetBeforeTheRunIsServedBeforeTheFirstInstruction) {
    AttendingMachine m;
    load_bytes(m, 0x1000, counting_program);
    m.memory[0x40] = 0x77;
    m.pc = 0x1000;
    m.attention = 1;
    m.stop_after = 1;
    m.run();
    EXPECT_EQ(m.seen, (std::vector<int>{0x77}));
    EXPECT_EQ(m.pc, 0x1000);
}

TEST(Attention, IsServedWhileTracingToo) {
    AttendingMachine m;
    load_bytes(m, 0x1000, counting_program);
    m.pc = 0x1000;
    FILE* trace = tmpfile();
    m.trace_instructions(trace);
    m.run();
    EXPECT_EQ(m.seen, (std::vector<int>{1, 2, 3}));
    std::string text = read_all(trace);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    fclose(trace);
}

// A real asynchronous signal: the handler sets attention and, at the
// third delivery, halted; the program itself never stops.
mc6809* signalled = nullptr;
volatile sig_atomic_t deliveries = 0;

void on_timer(int) {
    deliveries = deliveries + 1;
    if (deliveries == 3)
        signalled->halted = 1;
    else
        signalled->attention = 1;
}

class SignalledMachine final : public mc6809 {
public:
    int attends = 0;
    void attend() override { attends++; }
};

TEST(Attention, SignalHandlerAttentionAndHaltReachTheRunningLoop) {
    static SignalledMachine m;
    load_bytes(m, 0x1000, {0x30, 0x01, 0x20, 0xFC}); // LEAX 1,X; BRA back
    m.pc = 0x1000;
    signalled = &m;
    deliveries = 0;
    struct sigaction action {};
    action.sa_handler = on_timer;
    sigaction(SIGALRM, &action, nullptr);
    itimerval timer{};
    timer.it_value.tv_usec = 2000;
    timer.it_interval.tv_usec = 2000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    m.run();
    timer = {};
    setitimer(ITIMER_REAL, &timer, nullptr);
    signal(SIGALRM, SIG_DFL);
    EXPECT_EQ(deliveries, 3);
    EXPECT_EQ(m.attends, 2);
    EXPECT_EQ(m.halted, 1);
    EXPECT_EQ(m.attention, 0);
    EXPECT_GT(m.x, 0);
}

} // namespace

// A device page's reads record the instruction count as the device sees it.
class CountingMachine final : public mc6809 {
public:
    std::vector<uint64_t> counts;
    CountingMachine() {
        map_ram(0x00, 0xFF);
        map_device(0xC0);
    }
    uint8_t read(uint16_t address) override {
        counts.push_back(instructions_run());
        return memory[address];
    }
};

// The count a device sees is exact, the reading instruction included,
// whichever way the instructions run (chains of handlers across their
// budget, single steps, the traced loop), and the count of a run that
// ended takes every instruction in.
TEST(InstructionCount, ExactInsideADeviceAccessAndAfterTheRun) {
    // LDX #700; loop: LEAX -1,X; BNE loop; LDA $C000; then LDX #1; the
    // same loop once; LDA $C000; TFR A,X halts.
    const std::vector<uint8_t> program = {0x8E, 0x02, 0xBC, 0x30, 0x1F, 0x26, 0xFC, 0xB6,
                                          0xC0, 0x00, 0x8E, 0x00, 0x01, 0x30, 0x1F, 0x26,
                                          0xFC, 0xB6, 0xC0, 0x00, 0x1F, 0x81};
    const uint64_t first_read = 1 + 2 * 700 + 1, second_read = first_read + 1 + 2 + 1;
    for (int way = 0; way < 3; way++) {
        SCOPED_TRACE(way);
        CountingMachine m;
        load_bytes(m, 0x1000, program);
        m.pc = 0x1000;
        FILE* trace = way == 2 ? tmpfile() : nullptr;
        if (trace) m.trace_instructions(trace);
        testing::internal::CaptureStderr();
        if (way == 1)
            while (!m.halted)
                m.execute();
        else
            m.run();
        testing::internal::GetCapturedStderr();
        if (trace) fclose(trace);
        EXPECT_EQ(m.counts, (std::vector<uint64_t>{first_read, second_read}));
        EXPECT_EQ(m.instructions_run(), second_read + 1);
    }
}
