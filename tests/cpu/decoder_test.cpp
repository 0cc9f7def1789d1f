// The decoder against the opcode map: every defined cell decodes to its
// length and addressing mode, the cells of one mnemonic run one operation,
// and every other code is a silent one-instruction no-operation.
#include <cstring>
#include <map>
#include <set>

#include "cpu/opcode_map.h"
#include "tests/cpu/test_machine.h"

using namespace flags;

namespace {

// Every hand-placed instruction in these tests begins here. Some expectations hold addresses
// worked out from it, such as "pc = [1002]" in the wait reports and the stacked bytes 0x10, 0x02,
// so they have to move with it.
constexpr uint16_t start = 0x1000;

// A prefixed code carries its prefix in the high byte: 0x108E is the bytes 0x10, 0x8E and counts
// as 2.
int opcode_length(uint16_t code) {
    return code > 0xFF ? 2 : 1;
}

// Counts the bytes after the opcode. The 1 for indexed cells holds just for postbytes that bring
// no offset bytes of their own, so it ties the callers to choices such as 0x84.
int operand_length(Operand kind) {
    switch (kind) {
    case Operand::Inherent: return 0;
    case Operand::Immediate16:
    case Operand::Extended:
    case Operand::Relative16: return 2;
    default: return 1; // one byte; the indexed forms here use ,X with no offset
    }
}

// The two register operands part ways here although each is one byte: a register list counts as
// Immediate, while a register pair falls to the default and counts as Inherent.
AddressingMode mode_of(Operand kind) {
    switch (kind) {
    case Operand::Immediate8:
    case Operand::Immediate16:
    case Operand::RegisterList: return Immediate;
    case Operand::Direct: return Direct;
    case Operand::Indexed: return Indexed;
    case Operand::Extended: return Extended;
    case Operand::Relative8:
    case Operand::Relative16: return Relative;
    default: return Inherent;
    }
}

// Labels a failing cell, for example "$108E LDY"; page one codes are padded with zeros, as in
// "$0086 LDA". snprintf cuts a text that does not fit the buffer instead of running past it.
std::string describe(const OpcodeInfo& cell) {
    char text[32];
    snprintf(text, sizeof text, "$%04X %s", cell.code, cell.mnemonic);
    return text;
}

// Puts the cell at `start` with operand bytes that make every memory
// operand, jump target and return address the address after the
// instruction; returns that address.
uint16_t place_with_operand_after(Machine& m, const OpcodeInfo& cell) {
    std::vector<uint8_t> bytes;
    if (cell.code > 0xFF) bytes.push_back(static_cast<uint8_t>(cell.code >> 8));
    bytes.push_back(static_cast<uint8_t>(cell.code));
    // Has to be known before the operand is written, because direct and extended operands encode
    // it. A three-byte extended jump at 0x1000 gives 0x1003, so its operand becomes 0x10, 0x03 and
    // the jump lands just behind itself.
    auto next = static_cast<uint16_t>(start + bytes.size() + operand_length(cell.operand));
    switch (cell.operand) {
    // Only the low byte goes into the instruction; the high byte comes from DP, set below to
    // match.
    case Operand::Direct: bytes.push_back(static_cast<uint8_t>(next)); break;
    case Operand::Indexed: bytes.push_back(0x84); break;
    case Operand::Extended:
        bytes.push_back(static_cast<uint8_t>(next >> 8));
        bytes.push_back(static_cast<uint8_t>(next));
        break;
    case Operand::Immediate8:
    // A zero displacement makes a branch end at `next` whether it is taken or not, so the flags do
    // not matter.
    case Operand::Relative8: bytes.push_back(0x00); break;
    case Operand::RegisterList: bytes.push_back(0x00); break; // no register
    // Neither register of this pair is PC, so the transfer or exchange cannot move execution.
    case Operand::RegisterPair: bytes.push_back(0x12); break; // X and Y
    case Operand::Immediate16:
    case Operand::Relative16:
        bytes.push_back(0x00);
        bytes.push_back(0x00);
        break;
    case Operand::Inherent: break;
    }
    m.load(start, bytes);
    m.pc = start;
    m.dp = static_cast<uint8_t>(next >> 8);
    m.x = next;
    m.s = 0x0200;
    // RTS and RTI return to `next` (RTI with E clear pulls CC and PC only).
    const bool rti = std::strcmp(cell.mnemonic, "RTI") == 0;
    // RTI needs a CC byte ahead of the return address, RTS does not. The three-byte form goes in
    // first, and for every other cell the next line overwrites its start so that the address
    // begins at 0x0200 itself.
    m.load(0x0200, {0x00, static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)});
    if (!rti) m.load(0x0200, {static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)});
    // Software interrupts and $3E continue at `next` through their vectors.
    for (uint16_t vector : {0xFFF2, 0xFFF4, 0xFFFA, 0xFFFE})
        m.load(vector, {static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)});
    return next;
}

// Runs each cell once on a fresh machine. Since the operands lead every jump, call and return to
// `next`, one check of pc covers both the instruction's length and its control flow.
TEST(OpcodeMap, EveryCellDecodesToItsLengthAndMode) {
    for (const OpcodeInfo& cell : opcode_map()) {
        SCOPED_TRACE(describe(cell));
        Machine m;
        uint16_t next = place_with_operand_after(m, cell);
        ASSERT_EQ(next, start + opcode_length(cell.code) + operand_length(cell.operand));
        // A known mode beforehand shows whether decoding set it: a cell that should set Direct but
        // does nothing would still read Extended. The exception 0x1042 is expected to do just
        // that.
        m.addressing_mode = Extended;
        m.execute();
        EXPECT_EQ(m.pc, next);
        EXPECT_EQ(m.ir, cell.code);
        // $1042 lies in a column of page 2 that leaves the mode as it was.
        AddressingMode expected = cell.code == 0x1042 ? Extended : mode_of(cell.operand);
        EXPECT_EQ(m.addressing_mode, expected);
        // SYNC and CWAI wait for an interrupt, which ends the run.
        bool waits = cell.code == 0x13 || cell.code == 0x3C;
        EXPECT_EQ(m.halted, waits ? 1 : 0);
    }
}

// Every memory mode of a cell reaches the same operand: immediate $C3 $5A,
// or the bytes at $2080 through DP $20, ,X with X = $2080, or $2080 itself.
struct Outcome {
    uint8_t a, b, dp, cc;
    uint16_t x, y, u, s, pc;
    uint8_t memory[2];
    // Defaulted equality compares member by member, the array included, so padding plays no part
    // and a field added later is compared without further work.
    bool operator==(const Outcome&) const = default;
};

// Runs one cell from a fixed state and returns what its mnemonic's other cells must match. The
// operand value is the same in every mode; only the way to it differs.
Outcome run_on_common_operand(const OpcodeInfo& cell, uint8_t cc) {
    Machine m;
    std::vector<uint8_t> bytes;
    if (cell.code > 0xFF) bytes.push_back(static_cast<uint8_t>(cell.code >> 8));
    bytes.push_back(static_cast<uint8_t>(cell.code));
    switch (cell.operand) {
    case Operand::Immediate8: bytes.push_back(0xC3); break;
    case Operand::Immediate16: bytes.insert(bytes.end(), {0xC3, 0x5A}); break;
    case Operand::Direct: bytes.push_back(0x80); break;
    case Operand::Indexed: bytes.push_back(0x84); break;
    case Operand::Extended: bytes.insert(bytes.end(), {0x20, 0x80}); break;
    case Operand::Relative8: bytes.push_back(0x10); break;
    case Operand::Relative16: bytes.insert(bytes.end(), {0x00, 0x10}); break;
    // Bits 1, 2 and 4 select A, B and X, so a push or pull moves both byte and word registers.
    case Operand::RegisterList: bytes.push_back(0x16); break;
    // Names A and B, whose values 0x5C and 0xA7 differ, so a transfer or exchange has a visible
    // effect.
    case Operand::RegisterPair: bytes.push_back(0x89); break;
    case Operand::Inherent: break;
    }
    m.load(start, bytes);
    m.load(0x2080, {0xC3, 0x5A});
    m.pc = start;
    m.a = 0x5C;
    m.b = 0xA7;
    m.dp = 0x20;
    m.cc = cc;
    // Doubles as the base for ,X and as the operand address, so indexed cells reach 0x2080 without
    // an offset.
    m.x = 0x2080;
    m.y = 0x1357;
    m.u = 0x0300;
    m.s = 0x0400;
    m.execute();
    // A jump's target is absolute; otherwise only the advance past the
    // instruction, which differs between modes, is left out.
    auto next = static_cast<uint16_t>(start + bytes.size());
    // LDA immediate ends at 0x1002 and LDA extended at 0x1003, and both count as 0 here; a JMP
    // keeps its target 0x2080 in either mode.
    uint16_t pc = m.pc == next ? 0 : m.pc;
    // Only the two operand bytes of memory are compared, not the stack: JSR pushes a return
    // address that depends on the length of its mode. That the push happened still shows in S.
    return {m.a, m.b, m.dp, m.cc, m.x, m.y, m.u, m.s, pc, {m.memory[0x2080], m.memory[0x2081]}};
}

// Groups the map by mnemonic and holds every later cell of a group against its first. A failure
// says that two cells disagree, not which of them is wrong.
TEST(OpcodeMap, CellsOfOneMnemonicRunOneOperation) {
    // Holds pointers to the map's cells, so the storage behind opcode_map() has to outlive this
    // loop.
    std::map<std::string, std::vector<const OpcodeInfo*>> by_mnemonic;
    for (const OpcodeInfo& cell : opcode_map())
        by_mnemonic[cell.mnemonic].push_back(&cell);
    for (const auto& [mnemonic, cells] : by_mnemonic) {
        if (cells.size() < 2) continue;
        // No flags; Z and C; N and V; the five arithmetic flags; then E, F and I. Operations that
        // read flags, such as ADC or a conditional branch, thus run with their inputs both set and
        // clear.
        for (uint8_t cc : {0x00, 0x05, 0x0A, 0x2F, 0xD0}) {
            Outcome first = run_on_common_operand(*cells[0], cc);
            for (size_t i = 1; i < cells.size(); i++) {
                SCOPED_TRACE(describe(*cells[i]) + " against " + describe(*cells[0]) + " with cc " +
                             std::to_string(cc));
                EXPECT_TRUE(run_on_common_operand(*cells[i], cc) == first);
            }
        }
    }
}

// Comparing whole sets catches a code that was added as well as one that went missing. 0x10 and
// 0x11 are left out because they are prefixes, not undefined codes.
TEST(OpcodeMap, UndefinedPageOneCodesAreExactlyTheListedOnes) {
    std::set<int> undefined;
    for (int code = 0; code < 0x100; code++)
        if (!find_opcode(static_cast<uint16_t>(code)) && code != 0x10 && code != 0x11)
            undefined.insert(code);
    EXPECT_EQ(undefined,
              (std::set<int>{0x14, 0x15, 0x18, 0x1B, 0x38, 0x87, 0x8F, 0xC7, 0xCD, 0xCF}));
}

TEST(OpcodeMap, PrefixedPagesHoldExactlyTheListedCodes) {
    std::set<int> defined;
    for (int code = 0x1000; code < 0x1200; code++)
        if (find_opcode(static_cast<uint16_t>(code))) defined.insert(code);
    std::set<int> expected = {
        0x103F, 0x1042, 0x1083, 0x1093, 0x10A3, 0x10B3, 0x108C, 0x109C, 0x10AC, 0x10BC, 0x108E,
        0x109E, 0x10AE, 0x10BE, 0x109F, 0x10AF, 0x10BF, 0x10CE, 0x10DE, 0x10EE, 0x10FE, 0x10DF,
        0x10EF, 0x10FF, 0x113F, 0x1183, 0x1193, 0x11A3, 0x11B3, 0x118C, 0x119C, 0x11AC, 0x11BC};
    // The long conditional branches, LBRN to LBLE. 0x1020 is not among them, since the
    // unconditional long branch has its own page one code, 0x16.
    for (int code = 0x1021; code <= 0x102F; code++)
        expected.insert(code);
    EXPECT_EQ(defined, expected);
    EXPECT_EQ(find_opcode(0x1020), nullptr);
}

// The mode tables for codes that run nothing: -1 where the mode is left as it was.
int expected_undefined_mode(uint16_t code) {
    if (code <= 0xFF) {
        switch (code) {
        case 0x14:
        case 0x15:
        case 0x18:
        case 0x1B: return -1;
        case 0x38: return Inherent;
        default: return Immediate; // $87, $8F, $C7, $CD, $CF
        }
    }
    // Both prefixed pages go by the high digit of the second byte: 0x1087 gives Immediate, 0x1020
    // gives Relative, and 0x1104 gives -1.
    switch ((code >> 4) & 0x0F) {
    case 0x2: return Relative;
    case 0x3: return Inherent;
    case 0x8:
    case 0xC: return Immediate;
    case 0x9:
    case 0xD: return Direct;
    case 0xA:
    case 0xE: return Indexed;
    case 0xB:
    case 0xF: return Extended;
    default: return -1;
    }
}

// Tries every code that find_opcode rejects, on page one and both prefixed pages, and checks that
// nothing moves but pc, ir and, by the table above, the addressing mode.
TEST(Decoder, EveryUndefinedCodeIsASilentNoOperation) {
    std::vector<uint16_t> codes;
    for (int code = 0; code < 0x100; code++)
        if (code != 0x10 && code != 0x11) codes.push_back(static_cast<uint16_t>(code));
    for (int code = 0x1000; code < 0x1200; code++)
        codes.push_back(static_cast<uint16_t>(code));
    auto image = std::make_unique<uint8_t[]>(0x10000);
    for (uint16_t code : codes) {
        if (find_opcode(code)) continue;
        SCOPED_TRACE(testing::Message() << std::hex << code);
        Machine m;
        // Fills memory with varied bytes: 7 is odd, so each 256-byte page holds every value once,
        // and a stray write of a constant changes nearly any byte it hits.
        for (int address = 0; address < 0x10000; address++)
            m.memory[address] = static_cast<uint8_t>(address * 7 + 3);
        if (code > 0xFF)
            m.load(start, {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)});
        else
            m.load(start, {static_cast<uint8_t>(code)});
        // Taken after the code bytes are in place, so they belong to the picture that memory must
        // still match after the run.
        std::memcpy(image.get(), m.memory, 0x10000);
        m.pc = start;
        m.d = 0x1234;
        m.x = 0x5678;
        m.y = 0x9ABC;
        m.u = 0xDEF0;
        m.s = 0x0FED;
        m.dp = 0x42;
        m.cc = 0xA5;
        // Stands for "left as it was": where the table gives -1, this value must still be there.
        m.addressing_mode = Indexed;
        testing::internal::CaptureStderr();
        m.execute();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(m.pc, start + opcode_length(code));
        EXPECT_EQ(m.ir, code);
        int mode = expected_undefined_mode(code);
        EXPECT_EQ(m.addressing_mode, mode < 0 ? Indexed : mode);
        EXPECT_EQ(m.d, 0x1234);
        EXPECT_EQ(m.x, 0x5678);
        EXPECT_EQ(m.y, 0x9ABC);
        EXPECT_EQ(m.u, 0xDEF0);
        EXPECT_EQ(m.s, 0x0FED);
        EXPECT_EQ(m.dp, 0x42);
        EXPECT_EQ(m.cc, 0xA5);
        EXPECT_EQ(m.halted, 0);
        EXPECT_EQ(std::memcmp(image.get(), m.memory, 0x10000), 0);
    }
}

class Decoding : public testing::TestWithParam<StateCase> {};
TEST_P(Decoding, Runs) {
    run_state_case(GetParam());
}

// With an LBRA reading, 0x10 0x20 0x00 0x10 would end at 0x1014; as an undefined code it ends at
// 0x1002 and its last two bytes are not consumed. A second prefix byte is likewise taken as the
// code, so the 0x12 behind it is not part of the instruction. Code 0x02 chooses by C: 0x01 becomes
// 0xFE when it is set and 0xFF when it is clear.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Decoding,
    testing::Values(
        StateCase{"nop", {0x12}, {.a = 1, .cc = 0xFF}, {}},
        StateCase{"undefined_14", {0x14}, {.cc = 0x0F}, {}},
        StateCase{"page2_20_is_not_lbra", {0x10, 0x20, 0x00, 0x10}, {}, {.pc = 0x1002}},
        StateCase{"page2_10_then_nop_is_two_bytes", {0x10, 0x10, 0x12}, {}, {.pc = 0x1002}},
        StateCase{"page2_42_is_coma", {0x10, 0x42}, {.a = 0x0F}, {.a = 0xF0, .cc = N | C}},
        StateCase{"undocumented_02_with_c_complements",
                  {0x02, 0x40},
                  {.dp = 0x20, .cc = C},
                  {.cc = N | C},
                  {{0x2040, {0x01}}},
                  {{0x2040, {0xFE}}}},
        StateCase{"undocumented_02_without_c_negates",
                  {0x02, 0x40},
                  {.dp = 0x20},
                  {.cc = N | C},
                  {{0x2040, {0x01}}},
                  {{0x2040, {0xFF}}}},
        StateCase{"undocumented_01_negates_like_00",
                  {0x01, 0x40},
                  {.dp = 0x20},
                  {.cc = N | C},
                  {{0x2040, {0x01}}},
                  {{0x2040, {0xFF}}}},
        StateCase{"undocumented_72_is_com_extended",
                  {0x72, 0x20, 0x00},
                  {},
                  {.cc = N | C},
                  {{0x2000, {0x55}}},
                  {{0x2000, {0xAA}}}},
        StateCase{"undocumented_4e_clears_a", {0x4E}, {.a = 0x33}, {.a = 0x00, .cc = Z}},
        StateCase{"undocumented_5b_decrements_b", {0x5B}, {.b = 0x33}, {.b = 0x32}},
        StateCase{"ldy_immediate_page2", {0x10, 0x8E, 0x12, 0x34}, {}, {.y = 0x1234}}),
    case_name);

// CWAI ANDs CC with its mask, sets E and pushes the entire state, then
// waits for an interrupt; SYNC waits at once. Nothing raises one, so both
// report the wait as an invalid instruction does and halt: the bytes after
// them never run. On the plain machine and on one with a device page.
TEST(Decoder, SyncAndCwaiWaitForAnInterruptThatEndsTheRun) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* report;
    } cases[] = {
        {"cwai",
         {0x3C, 0xAF, 0xAF, 0x5F},
         "\r\ninvalid wait for interrupt : pc = [1002], ir = [003c]\r\n"},
        {"sync",
         {0x13, 0xAF, 0x5F},
         "\r\ninvalid wait for interrupt : pc = [1001], ir = [0013]\r\n"},
    };
    for (const Case& c : cases) {
        for (bool with_device : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (with_device ? ", device page" : ""));
            Machine m;
            if (with_device) m.map_device(0xC0);
            m.load(start, c.bytes);
            m.pc = start;
            m.d = 0x1234;
            m.x = 0x5678;
            m.y = 0x9ABC;
            // Puts the target of the trailing STX -1,U (0xAF, 0x5F) at 0x00FF, the byte checked
            // below to still be zero.
            m.u = 0x0100;
            m.s = 0x0400;
            m.dp = 0x42;
            m.cc = 0xD5; // E F I Z C: the mask $AF clears F and I
            testing::internal::CaptureStderr();
            m.run();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
            EXPECT_EQ(m.halted, 1);
            EXPECT_EQ(m.u, 0x0100) << "the byte after the wait ran as STX -1,U";
            EXPECT_EQ(m.memory[0x00FF], 0x00);
            // SYNC stacks nothing and leaves CC alone, so the checks of the pushed state do not
            // apply to it.
            if (c.bytes[0] == 0x13) {
                EXPECT_EQ(m.s, 0x0400);
                EXPECT_EQ(m.cc, 0xD5);
                continue;
            }
            EXPECT_EQ(m.cc, (0xD5 & 0xAF) | 0x80);
            // Twelve bytes: CC, A, B and DP at one each, then X, Y, U and PC at two each, which
            // brings S to 0x03F4.
            EXPECT_EQ(m.s, 0x0400 - 12);
            std::vector<uint8_t> stacked(m.memory + m.s, m.memory + 0x0400);
            // Reads upward from the final S, so the register pushed last, CC, comes first. CC is
            // stacked after masking, and the PC stacked is 0x1002, behind the mask byte.
            EXPECT_EQ(stacked, (std::vector<uint8_t>{(0xD5 & 0xAF) | 0x80, 0x12, 0x34, 0x42, 0x56,
                                                     0x78, 0x9A, 0xBC, 0x01, 0x00, 0x10, 0x02}));
        }
    }
}

TEST(Decoder, PrefixedCodeKeepsBothBytesInIr) {
    Machine m;
    m.load(start, {0x10, 0x8E, 0x12, 0x34});
    m.pc = start;
    m.execute();
    EXPECT_EQ(m.ir, 0x108E);
    EXPECT_EQ(m.y, 0x1234);
    EXPECT_EQ(m.pc, start + 4);
}

TEST(Decoder, Undocumented3EResetsThroughTheVector) {
    Machine m;
    m.load(start, {0x3E});
    m.load(0xFFFE, {0xF0, 0x00});
    m.pc = start;
    m.d = 0x1234;
    m.x = 0x5678;
    m.s = 0x0100;
    m.dp = 0x12;
    m.cc = 0xAF;
    m.execute();
    EXPECT_EQ(m.pc, 0xF000);
    EXPECT_EQ(m.dp, 0x00);
    EXPECT_EQ(m.cc, 0x50);
    EXPECT_EQ(m.d, 0x1234);
    EXPECT_EQ(m.x, 0x5678);
    EXPECT_EQ(m.s, 0x0100);
}

// Counts calls of the virtual reset and then does the real one, so the machine still ends up
// properly reset. A call from the base constructor could not reach this override, so the count
// covers just what happens after construction.
class CountingResets final : public mc6809 {
public:
    int resets = 0;
    void reset() override {
        resets++;
        mc6809::reset();
    }
};

// Expects exactly one call, so 0x3E must go through the virtual function and not do the work of a
// reset inline, where a derived machine would never hear of it.
TEST(Decoder, Undocumented3ECallsTheMachinesOwnReset) {
    CountingResets m;
    m.memory[start] = 0x3E;
    m.pc = start;
    m.execute();
    EXPECT_EQ(m.resets, 1);
}

} // namespace
