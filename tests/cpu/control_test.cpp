// Branches in short and long form, calls and returns, the stacks, RTI and
// the software interrupts with their default and overridden hooks.
#include "tests/cpu/test_machine.h"

using namespace flags;

namespace {

// Executes short pieces of 6809 code and compares registers and memory with values written out by
// hand. The branch table pairs a short opcode and a cc with the expected outcome, and both branch
// fixtures' bodies run over it, the long one deriving its encoding from the short opcode. Calls,
// jumps, pushes, pulls and RTI are StateCase rows run by run_state_case: code, registers before
// and after, then memory before and after. The interrupt tests share a set-up and a check of the
// stacked bytes whose constants must be changed together, and the last test replaces the default
// hooks.
struct BranchCase {
    uint8_t opcode; // the short form, $20-$2F
    uint8_t cc;
    bool taken;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter of a
// failing case. The bytes are widened to int because a stream would print uint8_t as a character.
void PrintTo(const BranchCase& c, std::ostream* os) {
    *os << std::hex << int{c.opcode} << " cc " << int{c.cc};
}

// Carries the row to both TEST_P bodies, so a row added to the table is tested in short and long
// form at once.
class Branch : public testing::TestWithParam<BranchCase> {};

TEST_P(Branch, ShortFormTakesOrSkips) {
    const BranchCase& c = GetParam();
    Machine m;
    m.load(0x1000, {c.opcode, 0x10});
    m.pc = 0x1000;
    m.cc = c.cc;
    m.execute();
    // The offset counts from the end of the two-byte instruction: 0x1002 + 0x10 = 0x1012.
    EXPECT_EQ(m.pc, c.taken ? 0x1012 : 0x1002);
    EXPECT_EQ(m.cc, c.cc);
}

TEST_P(Branch, LongFormTakesOrSkips) {
    const BranchCase& c = GetParam();
    Machine m;
    // LBRA is $16 on page 1; the other fifteen are on page 2.
    if (c.opcode == 0x20)
        m.load(0x1000, {0x16, 0x01, 0x00});
    else
        m.load(0x1000, {0x10, c.opcode, 0x01, 0x00});
    m.pc = 0x1000;
    m.cc = c.cc;
    m.execute();
    // LBRA has no page prefix and is three bytes long, the others four, so the base of the offset
    // differs too: a taken LBNE lands on 0x1004 + 0x100 = 0x1104.
    uint16_t next = c.opcode == 0x20 ? 0x1003 : 0x1004;
    EXPECT_EQ(m.pc, c.taken ? next + 0x100 : next);
    EXPECT_EQ(m.cc, c.cc);
}

// An odd opcode tests the opposite of the even one before it, so its rows mirror that one's. The
// unsigned pair BHI and BLS looks at C and Z, and the N | V rows show that it ignores the signed
// flags. The signed branches compare N with V: BGE is taken when they are equal, and BGT needs Z
// clear as well, which is why N | V takes it and Z | N | V does not.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Branch,
    testing::Values(BranchCase{0x20, 0, true}, BranchCase{0x20, N | Z | V | C, true},   // BRA
                    BranchCase{0x21, 0, false}, BranchCase{0x21, N | Z | V | C, false}, // BRN
                    BranchCase{0x22, 0, true}, BranchCase{0x22, C, false},              // BHI
                    BranchCase{0x22, Z, false}, BranchCase{0x22, N | V, true},          //
                    BranchCase{0x23, 0, false}, BranchCase{0x23, C, true},              // BLS
                    BranchCase{0x23, Z, true}, BranchCase{0x23, N | V, false},          //
                    BranchCase{0x24, 0, true}, BranchCase{0x24, C, false},              // BCC
                    BranchCase{0x25, 0, false}, BranchCase{0x25, C, true},              // BCS
                    BranchCase{0x26, 0, true}, BranchCase{0x26, Z, false},              // BNE
                    BranchCase{0x27, 0, false}, BranchCase{0x27, Z, true},              // BEQ
                    BranchCase{0x28, 0, true}, BranchCase{0x28, V, false},              // BVC
                    BranchCase{0x29, 0, false}, BranchCase{0x29, V, true},              // BVS
                    BranchCase{0x2A, 0, true}, BranchCase{0x2A, N, false},              // BPL
                    BranchCase{0x2B, 0, false}, BranchCase{0x2B, N, true},              // BMI
                    BranchCase{0x2C, 0, true}, BranchCase{0x2C, N | V, true},           // BGE
                    BranchCase{0x2C, N, false}, BranchCase{0x2C, V, false},             //
                    BranchCase{0x2D, 0, false}, BranchCase{0x2D, N, true},              // BLT
                    BranchCase{0x2D, V, true}, BranchCase{0x2D, N | V, false},          //
                    BranchCase{0x2E, 0, true}, BranchCase{0x2E, Z, false},              // BGT
                    BranchCase{0x2E, N | V, true}, BranchCase{0x2E, N, false},          //
                    BranchCase{0x2E, Z | N | V, false},                                 //
                    BranchCase{0x2F, 0, false}, BranchCase{0x2F, Z, true},              // BLE
                    BranchCase{0x2F, N, true}, BranchCase{0x2F, V, true},               //
                    BranchCase{0x2F, N | V, false}, BranchCase{0x2F, Z | N | V, true}));

TEST(Branch, BackwardOffsetsWrapAndLoop) {
    Machine m;
    // 0xFE is -2, which from 0x1002 leads back to the instruction itself.
    m.load(0x1000, {0x20, 0xFE}); // BRA *
    m.pc = 0x1000;
    m.execute();
    EXPECT_EQ(m.pc, 0x1000);

    // The pc needs no setting, as the branch before left it at 0x1000. The offset is now -3,
    // because LBRA ends at 0x1003.
    m.load(0x1000, {0x16, 0xFF, 0xFD}); // LBRA *
    m.execute();
    EXPECT_EQ(m.pc, 0x1000);

    // The instruction ends at 0x9000, and 0x9000 + 0x8000 = 0x11000 keeps its low 16 bits, 0x1000.
    m.load(0x8FFD, {0x16, 0x80, 0x00}); // LBRA from $9000 by $8000
    m.pc = 0x8FFD;
    m.execute();
    EXPECT_EQ(m.pc, 0x1000);

    // 0xFFF2 + 0x7F = 0x10071, so the pc becomes 0x0071.
    m.load(0xFFF0, {0x20, 0x7F}); // wraps past $FFFF
    m.pc = 0xFFF0;
    m.execute();
    EXPECT_EQ(m.pc, 0x0071);
}

// One body serves two tables, CallsAndJumps here and PushPull further down.
class Subroutine : public testing::TestWithParam<StateCase> {};
TEST_P(Subroutine, Runs) {
    run_state_case(GetParam());
}

// The return address is that of the next instruction, stored high byte at the lower address: BSR
// at 0x1000 leaves 0x10, 0x02 at 0x01FE and S two lower. In bsr_backwards 0xF0 is -16, so 0x1002
// becomes 0x0FF2. The direct forms put DP above the operand byte, 0x30 and 0x40 making 0x3040, and
// jump there, whereas jsr_indirect_x reads its target from the word X points to. The
// post-increment jump goes to the old Y, 0x3000, although Y ends at 0x3001.
INSTANTIATE_TEST_SUITE_P(
    CallsAndJumps, Subroutine,
    testing::Values(
        StateCase{"bsr_pushes_address_after_offset",
                  {0x8D, 0x10},
                  {.s = 0x0200},
                  {.s = 0x01FE, .pc = 0x1012},
                  {},
                  {{0x01FE, {0x10, 0x02}}}},
        StateCase{"bsr_backwards",
                  {0x8D, 0xF0},
                  {.s = 0x0200},
                  {.s = 0x01FE, .pc = 0x0FF2},
                  {},
                  {{0x01FE, {0x10, 0x02}}}},
        StateCase{"lbsr",
                  {0x17, 0x01, 0x00},
                  {.s = 0x0200},
                  {.s = 0x01FE, .pc = 0x1103},
                  {},
                  {{0x01FE, {0x10, 0x03}}}},
        StateCase{"jsr_indirect_x",
                  {0xAD, 0x94},
                  {.x = 0x2000, .s = 0x0200},
                  {.s = 0x01FE, .pc = 0x3000},
                  {{0x2000, {0x30, 0x00}}},
                  {{0x01FE, {0x10, 0x02}}}},
        StateCase{"jsr_extended",
                  {0xBD, 0x30, 0x00},
                  {.s = 0x0200},
                  {.s = 0x01FE, .pc = 0x3000},
                  {},
                  {{0x01FE, {0x10, 0x03}}}},
        StateCase{"jsr_direct",
                  {0x9D, 0x40},
                  {.dp = 0x30, .s = 0x0200},
                  {.s = 0x01FE, .pc = 0x3040},
                  {},
                  {{0x01FE, {0x10, 0x02}}}},
        StateCase{"jsr_keeps_cc",
                  {0xBD, 0x30, 0x00},
                  {.cc = 0xFF, .s = 0x0200},
                  {.s = 0x01FE, .pc = 0x3000}},
        StateCase{"jmp_extended", {0x7E, 0x30, 0x00}, {.cc = 0x0F}, {.pc = 0x3000}},
        StateCase{"jmp_direct", {0x0E, 0x40}, {.dp = 0x30}, {.pc = 0x3040}},
        StateCase{
            "jmp_indexed_post_increment", {0x6E, 0xA0}, {.y = 0x3000}, {.y = 0x3001, .pc = 0x3000}},
        StateCase{
            "rts", {0x39}, {.s = 0x01FE}, {.s = 0x0200, .pc = 0x1234}, {{0x01FE, {0x12, 0x34}}}}),
    case_name);

TEST(Stack, PushAllLaysRegistersOutFromCcUpToPc) {
    Machine m;
    m.load(0x1000, {0x34, 0xFF}); // PSHS all
    m.pc = 0x1000;
    m.s = 0x0100;
    m.cc = 0x8F;
    m.a = 0x11;
    m.b = 0x22;
    m.dp = 0x33;
    m.x = 0x4455;
    m.y = 0x6677;
    m.u = 0x8899;
    m.execute();
    // Twelve bytes go down from 0x0100: four single-byte registers and the four words X, Y, U and
    // PC.
    EXPECT_EQ(m.s, 0x00F4);
    // Listed from the lowest address up, the reverse of the order of pushing. The stacked PC is
    // 0x1002, since the postbyte has been fetched by then.
    const std::vector<uint8_t> expected = {0x8F, 0x11, 0x22, 0x33, 0x44, 0x55,
                                           0x66, 0x77, 0x88, 0x99, 0x10, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(m.memory + 0x00F4, m.memory + 0x0100), expected);

    // Pull everything back but PC into a cleared machine.
    m.load(0x1002, {0x35, 0x7F}); // PULS all but PC
    // Clearing the registers makes sure that the values checked below come from the stack. S and
    // PC stay as the push left them, at the twelve bytes and at the PULS just loaded.
    m.cc = 0;
    m.d = 0;
    m.dp = 0;
    m.x = m.y = m.u = 0;
    m.execute();
    // Ten of the twelve bytes are pulled; the stacked PC remains at 0x00FE.
    EXPECT_EQ(m.s, 0x00FE);
    EXPECT_EQ(m.cc, 0x8F);
    EXPECT_EQ(m.a, 0x11);
    EXPECT_EQ(m.b, 0x22);
    EXPECT_EQ(m.dp, 0x33);
    EXPECT_EQ(m.x, 0x4455);
    EXPECT_EQ(m.y, 0x6677);
    EXPECT_EQ(m.u, 0x8899);
    EXPECT_EQ(m.pc, 0x1004);
}

TEST(Stack, PushesDecrementFirstAndWriteLowByteFirst) {
    RecordingMachine m;
    // Postbyte bit 0x80 selects PC and 0x10 selects X; PC is pushed first whatever order the
    // assembler text gives.
    m.load(0x1000, {0x36, 0x90}); // PSHU PC,X
    m.pc = 0x1000;
    m.u = 0x0200;
    m.x = 0xABCD;
    m.execute();
    // Two instruction fetches and four writes. This has to be an ASSERT, because the lines below
    // index into the log.
    ASSERT_EQ(m.log.size(), 6u);
    // The fields are kind, address, byte, x, y, u and s at the moment of the access. U already
    // equals the address written, so the decrement comes before the write.
    EXPECT_EQ(m.log[2], (Access{'w', 0x01FF, 0x02, 0xABCD, 0, 0x01FF, 0}));
    EXPECT_EQ(m.log[3], (Access{'w', 0x01FE, 0x10, 0xABCD, 0, 0x01FE, 0}));
    EXPECT_EQ(m.log[4], (Access{'w', 0x01FD, 0xCD, 0xABCD, 0, 0x01FD, 0}));
    EXPECT_EQ(m.log[5], (Access{'w', 0x01FC, 0xAB, 0xABCD, 0, 0x01FC, 0}));
}

// Postbyte bit 0x40 means the stack pointer not in use: U for PSHS and PULS, S for PSHU and PULU.
// For RTI it is E in the pulled CC that decides, not E in the register: the first row starts with
// cc 0xFF but pulls 0x05, so it takes three bytes and goes from 0x02FD to 0x0300. With 0x80
// pulled, all twelve bytes come back, from 0x02F4 to 0x0300.
INSTANTIATE_TEST_SUITE_P(
    PushPull, Subroutine,
    testing::Values(
        StateCase{"pshu_other_stack_pointer_is_s",
                  {0x36, 0x40},
                  {.u = 0x0300, .s = 0x1234},
                  {.u = 0x02FE},
                  {},
                  {{0x02FE, {0x12, 0x34}}}},
        StateCase{"pshs_other_stack_pointer_is_u",
                  {0x34, 0x40},
                  {.u = 0x4321, .s = 0x0300},
                  {.s = 0x02FE},
                  {},
                  {{0x02FE, {0x43, 0x21}}}},
        StateCase{"puls_other_stack_pointer_loads_u",
                  {0x35, 0x40},
                  {.s = 0x02FE},
                  {.u = 0xBEEF, .s = 0x0300},
                  {{0x02FE, {0xBE, 0xEF}}}},
        StateCase{"pulu_other_stack_pointer_loads_s",
                  {0x37, 0x40},
                  {.u = 0x02FE},
                  {.u = 0x0300, .s = 0xBEEF},
                  {{0x02FE, {0xBE, 0xEF}}}},
        StateCase{"puls_cc_only_sets_e_f_i",
                  {0x35, 0x01},
                  {.cc = 0x00, .s = 0x02FF},
                  {.cc = 0xD5, .s = 0x0300},
                  {{0x02FF, {0xD5}}}},
        StateCase{"puls_pc_jumps",
                  {0x35, 0x80},
                  {.s = 0x02FE},
                  {.s = 0x0300, .pc = 0x5678},
                  {{0x02FE, {0x56, 0x78}}}},
        StateCase{"pulu_d_from_bytes",
                  {0x37, 0x06},
                  {.u = 0x02FE},
                  {.a = 0x12, .b = 0x34, .u = 0x0300},
                  {{0x02FE, {0x12, 0x34}}}},
        StateCase{"pshs_nothing", {0x34, 0x00}, {.s = 0x0300}, {}},
        StateCase{"rti_with_e_clear_pulls_cc_and_pc",
                  {0x3B},
                  {.a = 0x11, .b = 0x22, .dp = 0x33, .cc = 0xFF, .x = 0x4444, .s = 0x02FD},
                  {.cc = 0x05, .s = 0x0300, .pc = 0x2345},
                  {{0x02FD, {0x05, 0x23, 0x45}}}},
        StateCase{
            "rti_with_e_set_pulls_everything",
            {0x3B},
            {.s = 0x02F4},
            {.a = 0x11,
             .b = 0x22,
             .dp = 0x33,
             .cc = 0x80,
             .x = 0x4455,
             .y = 0x6677,
             .u = 0x8899,
             .s = 0x0300,
             .pc = 0xAABB},
            {{0x02F4, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}}}}),
    case_name);

// The machine state before and after one software interrupt.
void set_up_interrupt(Machine& m, const std::vector<uint8_t>& code) {
    m.load(0x1000, code);
    // The three vectors point to different addresses, so that an interrupt using the wrong one
    // shows in the pc.
    m.load(0xFFFA, {0x30, 0x00}); // SWI
    m.load(0xFFF4, {0x31, 0x00}); // SWI2
    m.load(0xFFF2, {0x32, 0x00}); // SWI3
    m.pc = 0x1000;
    m.s = 0x0300;
    m.cc = 0x05;
    m.a = 0x11;
    m.b = 0x22;
    m.dp = 0x33;
    m.x = 0x4455;
    m.y = 0x6677;
    m.u = 0x8899;
}

void expect_stacked_state(const Machine& m, uint16_t return_address) {
    EXPECT_EQ(m.s, 0x02F4);
    // The stacked CC is 0x05 with E added: E is set before the push, which lets RTI know that the
    // whole state is there.
    const std::vector<uint8_t> expected = {0x85,
                                           0x11,
                                           0x22,
                                           0x33,
                                           0x44,
                                           0x55,
                                           0x66,
                                           0x77,
                                           0x88,
                                           0x99,
                                           static_cast<uint8_t>(return_address >> 8),
                                           static_cast<uint8_t>(return_address)};
    EXPECT_EQ(std::vector<uint8_t>(m.memory + 0x02F4, m.memory + 0x0300), expected);
}

TEST(SoftwareInterrupt, SwiStacksEverythingMasksAndVectors) {
    Machine m;
    set_up_interrupt(m, {0x3F});
    m.execute();
    expect_stacked_state(m, 0x1001);
    EXPECT_EQ(m.cc, E | F | I | Z | C);
    EXPECT_EQ(m.pc, 0x3000);
}

TEST(SoftwareInterrupt, Swi2AndSwi3LeaveTheMasks) {
    Machine two;
    set_up_interrupt(two, {0x10, 0x3F});
    two.execute();
    // The opcode is two bytes with its prefix, hence a return address of 0x1002.
    expect_stacked_state(two, 0x1002);
    EXPECT_EQ(two.cc, E | Z | C);
    EXPECT_EQ(two.pc, 0x3100);

    Machine three;
    set_up_interrupt(three, {0x11, 0x3F});
    three.execute();
    expect_stacked_state(three, 0x1002);
    EXPECT_EQ(three.cc, E | Z | C);
    EXPECT_EQ(three.pc, 0x3200);
}

TEST(SoftwareInterrupt, RtiRestoresEveryRegister) {
    Machine m;
    set_up_interrupt(m, {0x3F});
    // The handler overwrites A, B and X, so that RTI has something to restore.
    m.load(0x3000, {0x4F, 0x5F, 0x8E, 0x00, 0x00, 0x3B}); // CLRA CLRB LDX #0 RTI
    m.execute();
    m.execute();
    m.execute();
    m.execute();
    // Four instructions have run, the SWI and three of the handler; this confirms that D was
    // really overwritten before RTI runs.
    EXPECT_EQ(m.d, 0);
    m.execute();
    EXPECT_EQ(m.pc, 0x1001);
    EXPECT_EQ(m.s, 0x0300);
    EXPECT_EQ(m.cc, E | Z | C); // the stacked CC, E set
    EXPECT_EQ(m.a, 0x11);
    EXPECT_EQ(m.b, 0x22);
    EXPECT_EQ(m.dp, 0x33);
    EXPECT_EQ(m.x, 0x4455);
    EXPECT_EQ(m.y, 0x6677);
    EXPECT_EQ(m.u, 0x8899);
}

// A machine that takes SWI2 as a service call, as the OS-9 runner does:
// it reads the code byte after the instruction and stacks nothing.
class ServiceMachine final : public mc6809 {
public:
    uint16_t ir_seen = 0, pc_seen = 0, s_seen = 0;
    uint8_t cc_seen = 0, code = 0;
    // Starts at a value other than the Inherent the test expects, so that only the hook can supply
    // that.
    AddressingMode mode_seen = Immediate;
    int swi = 0, swi3 = 0;

    // The state is copied before the hook changes any of it: set_flag alters cc, and fetch moves
    // pc past the code byte. What the hook leaves in both is what the machine goes on with.
    void on_swi2() override {
        ir_seen = ir;
        pc_seen = pc;
        s_seen = s;
        cc_seen = cc;
        mode_seen = addressing_mode;
        set_flag(C, false);
        code = fetch();
    }
    void on_swi() override { swi++; }
    void on_swi3() override { swi3++; }
};

TEST(SoftwareInterrupt, OverriddenHookReplacesTheDefault) {
    ServiceMachine m;
    // SWI2 and its code byte, then SWI and SWI3. If the hook did not consume 0x8B, it would run as
    // ADDA with 0x3F as its operand, and the SWI would never be reached.
    const std::vector<uint8_t> program = {0x10, 0x3F, 0x8B, 0x3F, 0x11, 0x3F};
    load_bytes(m, 0x1000, program);
    m.pc = 0x1000;
    m.s = 0x0300;
    m.cc = 0x0F;
    m.execute();
    EXPECT_EQ(m.ir_seen, 0x103F);
    EXPECT_EQ(m.pc_seen, 0x1002);
    EXPECT_EQ(m.s_seen, 0x0300);
    EXPECT_EQ(m.cc_seen, 0x0F);
    EXPECT_EQ(m.mode_seen, Inherent);
    EXPECT_EQ(m.code, 0x8B);
    EXPECT_EQ(m.pc, 0x1003);
    EXPECT_EQ(m.s, 0x0300);
    EXPECT_EQ(m.cc, 0x0E);

    m.execute();
    m.execute();
    EXPECT_EQ(m.swi, 1);
    EXPECT_EQ(m.swi3, 1);
    EXPECT_EQ(m.pc, 0x1006);
    // The counting hooks push nothing, so S has not moved through three interrupts.
    EXPECT_EQ(m.s, 0x0300);
}

} // namespace
