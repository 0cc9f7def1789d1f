// The page map: a machine that maps nothing sees every access through read
// and write; one that maps RAM with a device page sees exactly the accesses
// to that page, in order, fetches included; and the plain (all-RAM) and the
// mapped paths give the same results.
#include <algorithm>
#include <cstring>
#include <random>

#include "tests/cpu/test_machine.h"

namespace {

// RAM everywhere but page $C0, whose accesses are logged.
class WindowMachine final : public mc6809 {
public:
    std::vector<Access> log;
    WindowMachine() {
        map_ram(0x00, 0xFF);
        map_device(0xC0);
    }
    uint8_t read(uint16_t address) override {
        log.push_back({'r', address, memory[address], x, y, u, s});
        return memory[address];
    }
    void write(uint16_t address, uint8_t byte) override {
        log.push_back({'w', address, byte, x, y, u, s});
        memory[address] = byte;
    }
};

// Runs from start until the program's invalid instruction stops it, its
// report kept off the test's output.
void run_from(mc6809& m, uint16_t start) {
    m.pc = start;
    testing::internal::CaptureStderr();
    m.run();
    testing::internal::GetCapturedStderr();
}

std::vector<std::pair<char, uint16_t>> kinds_and_addresses(const std::vector<Access>& log) {
    std::vector<std::pair<char, uint16_t>> seen;
    for (const Access& access : log)
        seen.push_back({access.kind, access.address});
    return seen;
}

TEST(PageMap, OnlyTheDevicePageGoesThroughReadAndWrite) {
    WindowMachine m;
    EXPECT_FALSE(m.all_ram);
    load_bytes(m, 0x1000,
               {
                   0x86, 0x41,       // LDA #$41
                   0xB7, 0xC0, 0x01, // STA $C001
                   0xCC, 0x12, 0x34, // LDD #$1234
                   0xFD, 0xBF, 0xFF, // STD $BFFF: high byte RAM, low byte the device
                   0x7F, 0xC0, 0x10, // CLR $C010: read, then write
                   0x7E, 0xC0, 0x20, // JMP $C020: the fetch comes from the device page
               });
    load_bytes(m, 0xC020, {0x1F, 0x81}); // TFR A,X stops the run
    run_from(m, 0x1000);
    std::vector<std::pair<char, uint16_t>> seen = kinds_and_addresses(m.log);
    EXPECT_EQ(seen, (std::vector<std::pair<char, uint16_t>>{{'w', 0xC001},
                                                            {'w', 0xC000},
                                                            {'r', 0xC010},
                                                            {'w', 0xC010},
                                                            {'r', 0xC020},
                                                            {'r', 0xC021}}));
    EXPECT_EQ(m.memory[0xBFFF], 0x12);
    EXPECT_EQ(m.memory[0xC000], 0x34);
}

// An instruction whose bytes run from a RAM page into the device page is
// fetched through read from its first byte there on; a word read across
// the two pages reads its low byte there.
TEST(PageMap, InstructionsAndWordsThatRunIntoTheDevicePage) {
    WindowMachine m;
    load_bytes(m, 0xBFFD, {0x12, 0xFC, 0xBF}); // NOP; LDD $BFFF, its last byte at $C000
    load_bytes(m, 0xC000, {0xFF, 0x1F, 0x81}); // ...; TFR A,X stops the run
    run_from(m, 0xBFFD);
    std::vector<std::pair<char, uint16_t>> seen = kinds_and_addresses(m.log);
    EXPECT_EQ(seen, (std::vector<std::pair<char, uint16_t>>{
                        {'r', 0xC000}, {'r', 0xC000}, {'r', 0xC001}, {'r', 0xC002}}));
    EXPECT_EQ(m.d, 0xBFFF); // $BFFF from RAM, $C000 through read
}

// Between instructions (a hook's or a board's own fetch), the instruction
// just run on RAM pages leaves nothing behind: a fetch from the device
// page goes through read, after a step and after a run.
TEST(PageMap, AFetchBetweenInstructionsChecksItsPage) {
    WindowMachine m;
    load_bytes(m, 0x1000, {0x12, 0x1F, 0x81}); // NOP; TFR A,X stops the run
    m.execute();
    m.pc = 0xC005;
    m.fetch();
    run_from(m, 0x1000);
    m.pc = 0xC006;
    m.fetch();
    std::vector<std::pair<char, uint16_t>> seen = kinds_and_addresses(m.log);
    EXPECT_EQ(seen, (std::vector<std::pair<char, uint16_t>>{{'r', 0xC005}, {'r', 0xC006}}));
}

// An instruction that reads registers only, or RAM only, jumping onto the
// device page in a run: the next opcode and its operand come through read.
TEST(PageMap, AnOpcodeOnTheDevicePageAfterARamOnlyInstructionComesThroughRead) {
    WindowMachine m;
    load_bytes(m, 0x1000, {0x16, 0xB0, 0x1D}); // LBRA $C020
    load_bytes(m, 0xC020, {0x1F, 0x81});       // TFR A,X stops the run
    run_from(m, 0x1000);
    std::vector<std::pair<char, uint16_t>> seen = kinds_and_addresses(m.log);
    EXPECT_EQ(seen, (std::vector<std::pair<char, uint16_t>>{{'r', 0xC020}, {'r', 0xC021}}));
}

TEST(PageMap, MappingEveryPageMakesTheMachineAllRam) {
    Machine m; // maps 0-255 itself
    EXPECT_TRUE(m.all_ram);
    m.map_device(0x12);
    EXPECT_FALSE(m.all_ram);
    m.map_ram(0x12, 0x12);
    EXPECT_TRUE(m.all_ram);
    RecordingMachine unmapped;
    EXPECT_FALSE(unmapped.all_ram);
}

// A page mapped as a device in the middle of a run (here by the SWI hook)
// counts from the next instruction on: the run loop leaves its all-RAM path.
class RemappingMachine final : public mc6809 {
public:
    std::vector<uint16_t> device_reads;
    RemappingMachine() { map_ram(0x00, 0xFF); }
    void on_swi() override { map_device(0x30); }
    uint8_t read(uint16_t address) override {
        device_reads.push_back(address);
        return memory[address];
    }
};

TEST(PageMap, AChangeDuringTheRunCountsFromTheNextInstruction) {
    RemappingMachine m;
    load_bytes(m, 0x1000, {0xB6, 0x30, 0x00, 0x3F, 0xB6, 0x30, 0x01, 0x1F, 0x81});
    // LDA $3000 (RAM), SWI (maps page $30), LDA $3001 (the device), TFR A,X
    run_from(m, 0x1000);
    EXPECT_EQ(m.device_reads, (std::vector<uint16_t>{0x3001}));
}

// A loop of stack, indexed and arithmetic work, run on the plain path and
// on the mapped path (a device page nothing touches), ends in one state.
TEST(PageMap, PlainAndMappedPathsAgree) {
    const std::vector<uint8_t> program = {
        0x10, 0xCE, 0x02, 0x00, // LDS  #$0200
        0x8E, 0x30, 0x00,       // LDX  #$3000
        0x86, 0x28, 0x97, 0x10, // LDA  #40; STA <$10
        0xCC, 0x01, 0x07,       // LDD  #$0107
        0x3D,                   // loop MUL
        0xED, 0x81,             // STD  ,X++
        0x34, 0x06,             // PSHS A,B
        0xE3, 0x1E,             // ADDD -2,X
        0xA3, 0xE1,             // SUBD ,S++
        0x4C,                   // INCA
        0xCB, 0x03,             // ADDB #3
        0x0A, 0x10,             // DEC  <$10
        0x26, 0xF0,             // BNE  loop
        0x1F, 0x81,             // TFR  A,X stops the run
    };
    Machine plain;
    WindowMachine mapped;
    for (mc6809* m : {static_cast<mc6809*>(&plain), static_cast<mc6809*>(&mapped)}) {
        load_bytes(*m, 0x1000, program);
        run_from(*m, 0x1000);
    }
    EXPECT_TRUE(mapped.log.empty());
    EXPECT_EQ(plain.pc, mapped.pc);
    EXPECT_EQ(plain.d, mapped.d);
    EXPECT_EQ(plain.x, mapped.x);
    EXPECT_EQ(plain.s, mapped.s);
    EXPECT_EQ(plain.cc, mapped.cc);
    for (int address = 0x3000; address < 0x3100; address++)
        EXPECT_EQ(plain.memory[address], mapped.memory[address]) << address;
}

// Random bytes as programs, one instruction at a time, on every kind of bus
// the core has: every page RAM, RAM with a device page (whose read and
// write are plain memory), and no page mapped. Reserved postbytes, wrong
// TFR registers, page crossings and the wrap past $FFFF all come up.
TEST(PageMap, RandomProgramsRunAlikeOnEveryBus) {
    std::mt19937 random(6809);
    std::uniform_int_distribution<int> byte(0, 255);
    testing::internal::CaptureStderr();
    for (int program = 0; program < 200; program++) {
        Machine plain;
        WindowMachine window;
        RecordingMachine unmapped;
        mc6809* machines[] = {&plain, &window, &unmapped};
        std::vector<uint8_t> image(0x10000);
        for (uint8_t& cell : image)
            cell = static_cast<uint8_t>(byte(random));
        uint16_t start = static_cast<uint16_t>(0xBF00 + byte(random)); // runs into $C0 now and then
        for (mc6809* m : machines) {
            std::copy(image.begin(), image.end(), m->memory);
            m->pc = start;
            m->s = 0x8000;
            m->u = 0x9000;
        }
        for (int step = 0; step < 500 && !plain.halted; step++) {
            for (mc6809* m : machines)
                m->execute();
            for (mc6809* m : {static_cast<mc6809*>(&window), static_cast<mc6809*>(&unmapped)}) {
                ASSERT_EQ(m->pc, plain.pc) << "program " << program << " step " << step;
                ASSERT_EQ(m->d, plain.d) << "program " << program << " step " << step;
                ASSERT_EQ(m->x, plain.x);
                ASSERT_EQ(m->y, plain.y);
                ASSERT_EQ(m->u, plain.u);
                ASSERT_EQ(m->s, plain.s);
                ASSERT_EQ(m->dp, plain.dp);
                ASSERT_EQ(m->cc, plain.cc);
                ASSERT_EQ(m->ir, plain.ir);
                ASSERT_EQ(m->halted, plain.halted);
            }
        }
        ASSERT_EQ(0, std::memcmp(window.memory, plain.memory, 0x10000)) << "program " << program;
        ASSERT_EQ(0, std::memcmp(unmapped.memory, plain.memory, 0x10000)) << "program " << program;
    }
    testing::internal::GetCapturedStderr();
}

// Every operand form, one instruction at a time, with its operand at or
// near the device page: the device sees exactly the accesses, values and
// register states at each, that a machine mapping nothing sees on that
// page. Direct and extended operands and every indexed postbyte, bytes
// and words, reads, writes and read-modify-writes, on pages 1, 2 and 3,
// from an instruction at $BExx, so that its own bytes lie on RAM pages.
TEST(PageMap, EveryOperandFormReachesTheDevicePage) {
    const std::vector<std::vector<uint8_t>> indexed_opcodes = {
        {0xA6}, {0xA7}, {0xEC}, {0xED}, {0x6C}, {0x30}, {0x10, 0xAE}, {0x11, 0xA3}};
    const std::vector<std::vector<uint8_t>> other_opcodes = {
        {0x96}, {0x97}, {0xDC}, {0x0C}, {0xB6}, {0xFD}, {0x10, 0x9E}, {0x11, 0xBC}};
    std::mt19937 random(1979);
    std::uniform_int_distribution<int> byte(0, 255);
    auto near_the_page = [&] {
        return static_cast<uint16_t>(0xBF00 + byte(random) + byte(random) * 2);
    };
    WindowMachine window;
    RecordingMachine unmapped;
    testing::internal::CaptureStderr();
    auto run_one = [&](std::vector<uint8_t> instruction, const std::string& what) {
        // An offset or address byte that keeps the operand near the page more often than not.
        auto small = static_cast<uint8_t>(byte(random) % 8);
        auto any = static_cast<uint8_t>(byte(random));
        const uint8_t leading[] = {0x00, 0x01, 0xFF, 0xBF, 0xC0, small, any};
        instruction.push_back(leading[byte(random) % 7]);
        instruction.push_back(static_cast<uint8_t>(byte(random)));
        instruction.push_back(static_cast<uint8_t>(byte(random)));
        uint16_t start = static_cast<uint16_t>(0xBE00 + byte(random) % 0xF8);
        uint16_t x = near_the_page(), y = near_the_page(), u = near_the_page(), s = near_the_page();
        auto a = static_cast<uint8_t>(byte(random) % 8), b = static_cast<uint8_t>(byte(random));
        uint8_t dp = byte(random) < 128 ? 0xC0 : 0xBF;
        for (mc6809* m : {static_cast<mc6809*>(&window), static_cast<mc6809*>(&unmapped)}) {
            for (int i = 0; i < 0x300; i++)
                m->memory[0xBE00 + i] = static_cast<uint8_t>(i * 7);
            load_bytes(*m, start, instruction);
            m->pc = start;
            m->x = x;
            m->y = y;
            m->u = u;
            m->s = s;
            m->a = a;
            m->b = b;
            m->dp = dp;
            m->halted = 0;
            m->execute();
        }
        std::vector<Access> on_the_page;
        for (const Access& access : unmapped.log)
            if ((access.address >> 8) == 0xC0) on_the_page.push_back(access);
        ASSERT_EQ(window.log, on_the_page) << what;
        ASSERT_EQ(window.pc, unmapped.pc) << what;
        window.log.clear();
        unmapped.log.clear();
    };
    for (const std::vector<uint8_t>& opcode : indexed_opcodes)
        for (int postbyte = 0; postbyte < 256; postbyte++)
            for (int trial = 0; trial < 8; trial++) {
                std::vector<uint8_t> instruction = opcode;
                instruction.push_back(static_cast<uint8_t>(postbyte));
                run_one(instruction, "postbyte " + std::to_string(postbyte) + " after " +
                                         std::to_string(opcode.back()));
            }
    for (const std::vector<uint8_t>& opcode : other_opcodes)
        for (int trial = 0; trial < 256; trial++)
            run_one(opcode, "opcode " + std::to_string(opcode.back()));
    testing::internal::GetCapturedStderr();
}

} // namespace

namespace {

// Page $C0 a device that notes cc as code outside the core sees it, at
// every access; SWI2 a hook that notes it too and sets C, as a service
// reporting an error does.
class FlagWatchingMachine final : public mc6809 {
public:
    std::vector<uint8_t> seen;
    explicit FlagWatchingMachine(bool all_pages_ram) {
        map_ram(0x00, 0xFF);
        if (!all_pages_ram) map_device(0xC0);
    }
    uint8_t read(uint16_t address) override {
        seen.push_back(cc);
        return memory[address];
    }
    void write(uint16_t address, uint8_t byte) override {
        seen.push_back(cc);
        memory[address] = byte;
    }
    void on_swi2() override {
        seen.push_back(cc);
        cc |= C;
    }
};

// The core keeps the flags its own way while it runs; a device, a hook and
// whoever looks after the run see the condition-code byte whole, and what
// a hook sets is what the next instruction sees.
TEST(PageMap, DevicesHooksAndTheRunSeeTheConditionCodesWhole) {
    for (bool all_pages_ram : {false, true}) {
        SCOPED_TRACE(all_pages_ram ? "all RAM" : "device page");
        FlagWatchingMachine m(all_pages_ram);
        load_bytes(m, 0x1000,
                   {
                       0x1A, 0x20,       // ORCC #$20: H set by hand
                       0x86, 0x80,       // LDA #$80: N
                       0xF6, 0xC0, 0x00, // LDB $C000 (0): the device sees N
                       0x81, 0x80,       // CMPA #$80: Z
                       0xB7, 0xC0, 0x01, // STA $C001: the device sees Z
                       0x8B, 0x80,       // ADDA #$80: $00 again, V and C, Z
                       0x10, 0x3F,       // SWI2: the hook sees V, C and Z; sets C
                       0x1C, 0xFE,       // ANDCC #$FE: C clear again
                       0x10, 0x3F,       // SWI2: sets C
                       0x25, 0x02,       // BCS over the next two bytes
                       0x86, 0x55,       //   LDA #$55 (skipped)
                       0x1F, 0xA9,       // TFR CC,B
                       0x1F, 0x81,       // TFR A,X stops the run
                   });
        m.cc = 0;
        run_from(m, 0x1000);
        using F = mc6809;
        std::vector<uint8_t> expected = {F::H | F::N, F::H | F::Z, F::Z | F::V | F::C,
                                         F::Z | F::V};
        if (all_pages_ram) expected = {F::Z | F::V | F::C, F::Z | F::V};
        EXPECT_EQ(m.seen, expected);
        EXPECT_EQ(m.a, 0x00);
        EXPECT_EQ(m.b, F::Z | F::V | F::C);
        EXPECT_EQ(m.cc, F::Z | F::V | F::C);
        EXPECT_TRUE(m.flag(F::C));
    }
}

} // namespace
