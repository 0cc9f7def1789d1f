// Every indexed postbyte form, direct and extended addresses, the order of
// pre-decrement, offset fetch, indirection, access and post-increment, and
// the reports of malformed postbytes and operand requests without a mode.
#include "tests/cpu/test_machine.h"

using namespace flags;

namespace {

// The postbyte lies at $1001, after an opcode at $1000 that has been fetched.
struct IndexedCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique within one instantiation; y_post_increment_twice can stand in
    // two because their prefixes differ.
    std::string name;
    std::vector<uint8_t> bytes; // postbyte and the offset bytes that follow it
    // The test copies just A, B, X, Y, U and S from here; a PC, DP or CC given in a case would
    // have no effect.
    Registers before;
    uint16_t address;
    Changes after = {}; // index registers that move; PC defaults past the bytes
    // Pointers for the indirect forms, as blocks of address and bytes. They are loaded before the
    // postbyte, so a block overlapping $1001 would be overwritten by the instruction bytes.
    std::vector<Bytes> memory = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure message
// in place of a dump of the struct's bytes.
void PrintTo(const IndexedCase& c, std::ostream* os) {
    *os << c.name;
}

class IndexedForm : public testing::TestWithParam<IndexedCase> {};

// Calls effective_address() directly instead of executing an instruction, so the test must set up
// what an opcode fetch would leave behind: PC on the postbyte and the addressing mode.
TEST_P(IndexedForm, FormsAddressAndMovesRegisters) {
    const IndexedCase& c = GetParam();
    Machine m;
    for (const Bytes& block : c.memory)
        m.load(block.address, block.bytes);
    m.load(0x1001, c.bytes);
    m.a = c.before.a;
    m.b = c.before.b;
    m.x = c.before.x;
    m.y = c.before.y;
    m.u = c.before.u;
    m.s = c.before.s;
    m.pc = 0x1001;
    m.addressing_mode = Indexed;

    EXPECT_EQ(m.effective_address(), c.address);
    // Without an explicit PC the form must consume exactly its own bytes: the three of $A9 $FF $FF
    // end at $1004. A register that the case does not list in after must keep its old value, which
    // catches an update of the wrong one.
    EXPECT_EQ(m.pc, c.after.pc.value_or(static_cast<uint16_t>(0x1001 + c.bytes.size())));
    EXPECT_EQ(m.x, c.after.x.value_or(c.before.x));
    EXPECT_EQ(m.y, c.after.y.value_or(c.before.y));
    EXPECT_EQ(m.u, c.after.u.value_or(c.before.u));
    EXPECT_EQ(m.s, c.after.s.value_or(c.before.s));
    // A valid postbyte must not stop the machine; the reserved ones, tested further down, set
    // halted.
    EXPECT_EQ(m.halted, 0);
}

// The pointer is stored high byte first, so an indirect form that arrives at $2000 yields $3040.
const std::vector<Bytes> pointer_at_2000 = {{0x2000, {0x30, 0x40}}};

// With bit 7 clear, bits 6-5 choose X, Y, U or S and the low five bits are a signed offset. $7F is
// S with 11111, or -1, so $0000 wraps to $FFFF. In $10, bit 4 is the sign (-16), not the indirect
// flag it becomes once bit 7 is set.
INSTANTIATE_TEST_SUITE_P(
    FiveBitOffset, IndexedForm,
    testing::Values(IndexedCase{"x_minus_1", {0x1F}, {.x = 0x1000}, 0x0FFF},
                    IndexedCase{"x_plus_15", {0x0F}, {.x = 0x1000}, 0x100F},
                    IndexedCase{"x_minus_16_not_indirect", {0x10}, {.x = 0x1000}, 0x0FF0},
                    IndexedCase{"y_plus_0", {0x20}, {.y = 0x3000}, 0x3000},
                    IndexedCase{"u_plus_1", {0x41}, {.u = 0x4000}, 0x4001},
                    IndexedCase{"s_minus_1_wraps", {0x7F}, {.s = 0x0000}, 0xFFFF}),
    [](const auto& info) { return info.param.name; });

// With bit 7 set the low four bits choose the form. A post-increment yields the old register value
// as the address, a pre-decrement the new one. A and B count as signed: B = $FF takes $2000 to
// $1FFF. Sums keep 16 bits: D = $8000 plus S = $9000 gives $1000.
INSTANTIATE_TEST_SUITE_P(
    Register, IndexedForm,
    testing::Values(
        IndexedCase{"x_post_increment_wraps", {0x80}, {.x = 0xFFFF}, 0xFFFF, {.x = 0x0000}},
        IndexedCase{"y_post_increment_twice", {0xA1}, {.y = 0x2000}, 0x2000, {.y = 0x2002}},
        IndexedCase{"u_pre_decrement", {0xC2}, {.u = 0x2000}, 0x1FFF, {.u = 0x1FFF}},
        IndexedCase{"s_pre_decrement_twice_wraps", {0xE3}, {.s = 0x0001}, 0xFFFF, {.s = 0xFFFF}},
        IndexedCase{"x_no_offset", {0x84}, {.x = 0x1234}, 0x1234},
        IndexedCase{"s_no_offset", {0xE4}, {.s = 0x4321}, 0x4321},
        IndexedCase{"y_plus_b_signed", {0xA5}, {.b = 0xFF, .y = 0x2000}, 0x1FFF},
        IndexedCase{"x_plus_b_positive", {0x85}, {.b = 0x7F, .x = 0x2000}, 0x207F},
        IndexedCase{"u_plus_a_signed", {0xC6}, {.a = 0x80, .u = 0x2000}, 0x1F80},
        IndexedCase{"s_plus_d_wraps", {0xEB}, {.a = 0x80, .b = 0x00, .s = 0x9000}, 0x1000}),
    [](const auto& info) { return info.param.name; });

// PC-relative offsets count from the byte after the whole operand, so the base differs with the
// offset size: $1003 after one offset byte, $1004 after two. Thus $8D $10 $00 gives $1004 + $1000
// = $2004, and $AD $FF $FC gives $1004 - 4 = $1000.
INSTANTIATE_TEST_SUITE_P(
    ConstantOffset, IndexedForm,
    testing::Values(IndexedCase{"x_plus_8bit_negative", {0x88, 0x80}, {.x = 0x2000}, 0x1F80},
                    IndexedCase{"x_plus_8bit_positive", {0x88, 0x7F}, {.x = 0x2000}, 0x207F},
                    IndexedCase{"y_plus_16bit_minus_1", {0xA9, 0xFF, 0xFF}, {.y = 0x2000}, 0x1FFF},
                    IndexedCase{"u_plus_16bit", {0xC9, 0x12, 0x34}, {.u = 0x1000}, 0x2234},
                    // PC after the offset byte is $1003: the form addresses its own postbyte.
                    IndexedCase{"pcr_8bit_own_postbyte", {0x8C, 0xFE}, {}, 0x1001},
                    IndexedCase{
                        "pcr_8bit_register_bits_ignored", {0xEC, 0x10}, {.s = 0x8000}, 0x1013},
                    IndexedCase{"pcr_16bit", {0x8D, 0x10, 0x00}, {}, 0x2004},
                    IndexedCase{"pcr_16bit_negative", {0xAD, 0xFF, 0xFC}, {}, 0x1000}),
    [](const auto& info) { return info.param.name; });

// Bit 4 makes the formed address the place of a pointer. $9D $0F $FC forms $1004 + $0FFC = $2000,
// where $3040 is read. A pointer at $FFFF takes its low byte from $0000. Steps by one are absent
// here because their indirect forms are reserved; only steps by two are valid.
INSTANTIATE_TEST_SUITE_P(
    Indirect, IndexedForm,
    testing::Values(
        IndexedCase{"x", {0x94}, {.x = 0x2000}, 0x3040, {}, pointer_at_2000},
        IndexedCase{"x_pointer_wraps",
                    {0x94},
                    {.x = 0xFFFF},
                    0x1234,
                    {},
                    {{0xFFFF, {0x12}}, {0x0000, {0x34}}}},
        IndexedCase{"y_post_increment_twice",
                    {0xB1},
                    {.y = 0x2000},
                    0x3040,
                    {.y = 0x2002},
                    pointer_at_2000},
        IndexedCase{
            "u_pre_decrement_twice", {0xD3}, {.u = 0x2002}, 0x3040, {.u = 0x2000}, pointer_at_2000},
        IndexedCase{"s_plus_b", {0xF5}, {.b = 0x02, .s = 0x1FFE}, 0x3040, {}, pointer_at_2000},
        IndexedCase{
            "x_plus_a_signed", {0x96}, {.a = 0xFE, .x = 0x2002}, 0x3040, {}, pointer_at_2000},
        IndexedCase{"x_plus_8bit", {0x98, 0x10}, {.x = 0x1FF0}, 0x3040, {}, pointer_at_2000},
        IndexedCase{"y_plus_16bit", {0xB9, 0x10, 0x00}, {.y = 0x1000}, 0x3040, {}, pointer_at_2000},
        IndexedCase{
            "u_plus_d", {0xDB}, {.a = 0x10, .b = 0x00, .u = 0x1000}, 0x3040, {}, pointer_at_2000},
        IndexedCase{"pcr_8bit", {0x9C, 0x10}, {}, 0x3040, {}, {{0x1013, {0x30, 0x40}}}},
        IndexedCase{"pcr_16bit", {0x9D, 0x0F, 0xFC}, {}, 0x3040, {}, pointer_at_2000},
        IndexedCase{"extended", {0x9F, 0x20, 0x00}, {}, 0x3040, {}, pointer_at_2000},
        IndexedCase{"extended_register_bits_ignored",
                    {0xBF, 0x20, 0x00},
                    {.y = 0x5555},
                    0x3040,
                    {},
                    pointer_at_2000},
        IndexedCase{
            "extended_s_bits_ignored", {0xFF, 0x20, 0x00}, {}, 0x3040, {}, pointer_at_2000}),
    [](const auto& info) { return info.param.name; });

// DP supplies the high byte and the operand byte the low one: $12 * $100 + $34 = $1234. Only one
// byte is consumed.
TEST(Addressing, DirectIsDpTimesPageSize) {
    Machine m;
    m.load(0x1001, {0x34});
    m.pc = 0x1001;
    m.dp = 0x12;
    m.addressing_mode = Direct;
    EXPECT_EQ(m.effective_address(), 0x1234);
    EXPECT_EQ(m.pc, 0x1002);
}

TEST(Addressing, ExtendedIsTheFollowingBigEndianWord) {
    Machine m;
    m.load(0x1001, {0xAB, 0xCD});
    m.pc = 0x1001;
    m.addressing_mode = Extended;
    EXPECT_EQ(m.effective_address(), 0xABCD);
    EXPECT_EQ(m.pc, 0x1003);
}

// One set of bytes, $7E $20 $00, serves three modes: immediate reads $7E itself, direct combines
// it with DP = $20 into $207E, and extended starts one byte later and takes $2000. Every location
// holds different data, so a read through the wrong mode shows in the value.
TEST(Addressing, OperandReadsInEveryMode) {
    Machine m;
    m.load(0x1001, {0x7E, 0x20, 0x00});
    m.load(0x2000, {0x11, 0x22});
    m.load(0x207E, {0x33, 0x44});
    m.dp = 0x20;

    m.pc = 0x1001;
    m.addressing_mode = Immediate;
    EXPECT_EQ(m.read_operand(), 0x7E);
    // Each operand read moves PC past the bytes it fetches, so PC is put back before the next one.
    m.pc = 0x1001;
    EXPECT_EQ(m.read_word_operand(), 0x7E20);
    m.pc = 0x1001;
    m.addressing_mode = Direct;
    EXPECT_EQ(m.read_operand(), 0x33);
    m.pc = 0x1001;
    EXPECT_EQ(m.read_word_operand(), 0x3344);
    m.pc = 0x1002;
    m.addressing_mode = Extended;
    EXPECT_EQ(m.read_operand(), 0x11);
    m.pc = 0x1002;
    EXPECT_EQ(m.read_word_operand(), 0x1122);
    // Only the two address bytes count towards PC; the word read from $2000 does not move it.
    EXPECT_EQ(m.pc, 0x1004);
}

// The index registers recorded at each access show when the base register moves.
TEST(IndexedOrder, ByteOperandIsReadBeforePostIncrement) {
    RecordingMachine m;
    m.load(0x1000, {0xA6, 0x91}); // LDA [,X++]
    m.load(0x2000, {0x30, 0x40});
    m.load(0x3040, {0x5A});
    m.pc = 0x1000;
    m.x = 0x2000;
    m.execute();
    // An entry holds the kind of access, address and value, then the index registers at that
    // moment, X first and U third. X is still $2000 when the operand at $3040 is read and reaches
    // $2002 only afterwards.
    EXPECT_EQ(m.log, (std::vector<Access>{{'r', 0x1000, 0xA6, 0x2000, 0, 0, 0},
                                          {'r', 0x1001, 0x91, 0x2000, 0, 0, 0},
                                          {'r', 0x2000, 0x30, 0x2000, 0, 0, 0},
                                          {'r', 0x2001, 0x40, 0x2000, 0, 0, 0},
                                          {'r', 0x3040, 0x5A, 0x2000, 0, 0, 0}}));
    EXPECT_EQ(m.a, 0x5A);
    EXPECT_EQ(m.x, 0x2002);
}

TEST(IndexedOrder, WordOperandIsReadAfterPostIncrement) {
    RecordingMachine m;
    m.load(0x1000, {0xEC, 0x91}); // LDD [,X++]
    m.load(0x2000, {0x30, 0x40});
    m.load(0x3040, {0x12, 0x34});
    m.pc = 0x1000;
    m.x = 0x2000;
    m.execute();
    // Unlike the byte load above, the increment is done before the operand is touched: both
    // pointer reads show X = $2000, both operand reads $2002. Word instructions that use X as data
    // depend on this, as the STX and CMPX cases below show.
    EXPECT_EQ(m.log, (std::vector<Access>{{'r', 0x1000, 0xEC, 0x2000, 0, 0, 0},
                                          {'r', 0x1001, 0x91, 0x2000, 0, 0, 0},
                                          {'r', 0x2000, 0x30, 0x2000, 0, 0, 0},
                                          {'r', 0x2001, 0x40, 0x2000, 0, 0, 0},
                                          {'r', 0x3040, 0x12, 0x2002, 0, 0, 0},
                                          {'r', 0x3041, 0x34, 0x2002, 0, 0, 0}}));
    EXPECT_EQ(m.d, 0x1234);
}

TEST(IndexedOrder, PreDecrementComesBeforeTheOffsetAndThePointer) {
    RecordingMachine m;
    m.load(0x1000, {0xA6, 0xD3}); // LDA [,--U]
    m.load(0x2000, {0x30, 0x40});
    m.load(0x3040, {0x77});
    m.pc = 0x1000;
    m.u = 0x2002;
    m.execute();
    // U is still $2002 while the opcode and postbyte are fetched and is $2000 from the first
    // pointer read on, so the pointer comes from the decremented address.
    EXPECT_EQ(m.log, (std::vector<Access>{{'r', 0x1000, 0xA6, 0, 0, 0x2002, 0},
                                          {'r', 0x1001, 0xD3, 0, 0, 0x2002, 0},
                                          {'r', 0x2000, 0x30, 0, 0, 0x2000, 0},
                                          {'r', 0x2001, 0x40, 0, 0, 0x2000, 0},
                                          {'r', 0x3040, 0x77, 0, 0, 0x2000, 0}}));
    EXPECT_EQ(m.a, 0x77);
}

// CLR does not need the old value, yet the read is a real bus access and must stay in the
// sequence, since a location that reacts to reads would notice it.
TEST(IndexedOrder, ClearReadsTheByteBeforeWritingZero) {
    RecordingMachine m;
    m.load(0x1000, {0x7F, 0x20, 0x00}); // CLR $2000
    m.load(0x2000, {0x99});
    m.pc = 0x1000;
    m.execute();
    // One opcode byte, two address bytes, the read and the write. The assertion ends the test on a
    // shorter log, before entries 3 and 4 are indexed.
    ASSERT_EQ(m.log.size(), 5u);
    EXPECT_EQ(m.log[3], (Access{'r', 0x2000, 0x99, 0, 0, 0, 0}));
    EXPECT_EQ(m.log[4], (Access{'w', 0x2000, 0x00, 0, 0, 0, 0}));
}

// Instructions that use their own base register with an auto-increment form.
class OwnBaseRegister : public testing::TestWithParam<StateCase> {};
TEST_P(OwnBaseRegister, Runs) {
    run_state_case(GetParam());
}

// The final register shows which update comes last. LDX ,X++ ends with the loaded $1234, not
// $2002. STX ,X++ writes to the old address $2000 but stores the new value $2002. CMPX ,X++
// compares the new value, so $2002 in memory sets Z.
INSTANTIATE_TEST_SUITE_P(Indexed, OwnBaseRegister,
                         testing::Values(StateCase{"ldx_x_post_increment_ends_loaded",
                                                   {0xAE, 0x81},
                                                   {.x = 0x2000},
                                                   {.x = 0x1234},
                                                   {{0x2000, {0x12, 0x34}}}},
                                         StateCase{"lda_s_pre_decrement",
                                                   {0xA6, 0xE2},
                                                   {.s = 0x0100},
                                                   {.a = 0x42, .s = 0x00FF},
                                                   {{0x00FF, {0x42}}}},
                                         StateCase{"stx_x_post_increment_stores_incremented",
                                                   {0xAF, 0x81},
                                                   {.x = 0x2000},
                                                   {.x = 0x2002},
                                                   {},
                                                   {{0x2000, {0x20, 0x02}}}},
                                         StateCase{"cmpx_x_post_increment_compares_incremented",
                                                   {0xAC, 0x81},
                                                   {.x = 0x2000},
                                                   {.cc = Z, .x = 0x2002},
                                                   {{0x2000, {0x20, 0x02}}}}),
                         case_name);

// Reserved forms: the report, address $0000 (indirect ones read the pointer
// there), the base register untouched, and a halt after the instruction.
struct ReservedCase {
    uint8_t postbyte;
    // The complete text expected on standard error, compared exactly, so an extra or repeated
    // report fails the test.
    const char* reports;
    uint8_t loaded; // A after LDA: $0000 holds $20 $00, $2000 holds $77
};

// The cast to int matters: a uint8_t would be written to the stream as a character, not as a
// number.
void PrintTo(const ReservedCase& c, std::ostream* os) {
    *os << std::hex << int{c.postbyte};
}

class ReservedPostbyte : public testing::TestWithParam<ReservedCase> {};

// The reports show PC after the postbyte, $1002, and the opcode $A6 in ir, so they fit only an LDA
// placed at $1000.
constexpr char indirect_report[] =
    "\r\ninvalid indirect addressing postbyte : pc = [1002], ir = [00a6]\r\n";
constexpr char post_increment_report[] = "\r\ninvalid postincrement : pc = [1002], ir = [00a6]\r\n";
constexpr char pre_decrement_report[] = "\r\ninvalid predecrement : pc = [1002], ir = [00a6]\r\n";

// An invalid postbyte does not abort the instruction: LDA still loads through address $0000 and
// the halt takes effect before the next fetch. If INCA ran, PC would be $1003 and A one higher
// than expected.
TEST_P(ReservedPostbyte, ReportsAndHaltsAfterTheInstruction) {
    const ReservedCase& c = GetParam();
    Machine m;
    m.load(0x0000, {0x20, 0x00});
    m.load(0x2000, {0x77});
    m.load(0x1000, {0xA6, c.postbyte, 0x4C}); // LDA with the postbyte, then INCA
    m.pc = 0x1000;
    m.x = 0x3000;
    m.y = 0x4000;
    testing::internal::CaptureStderr();
    m.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.reports);
    EXPECT_EQ(m.halted, 1);
    EXPECT_EQ(m.pc, 0x1002); // INCA never ran
    EXPECT_EQ(m.a, c.loaded);
    EXPECT_EQ(m.x, 0x3000);
    EXPECT_EQ(m.y, 0x4000);
}

// A std::string copy, because two character arrays cannot be joined with +; with this as one
// operand the expected double reports can be concatenated.
const std::string indirect = indirect_report;

// Bit 4 decides the loaded value: $87 reads $20 directly from $0000, while $97 takes the pointer
// $2000 from there and loads $77. $8F is reserved although $9F is valid, as the extended form
// exists only as an indirect one. $A7 and $FE repeat this with other register bits.
INSTANTIATE_TEST_SUITE_P(All, ReservedPostbyte,
                         testing::Values(ReservedCase{0x87, indirect_report, 0x20},
                                         ReservedCase{0x8A, indirect_report, 0x20},
                                         ReservedCase{0x8E, indirect_report, 0x20},
                                         ReservedCase{0x8F, indirect_report, 0x20},
                                         ReservedCase{0x97, indirect_report, 0x77},
                                         ReservedCase{0x9A, indirect_report, 0x77},
                                         ReservedCase{0x9E, indirect_report, 0x77},
                                         ReservedCase{0xA7, indirect_report, 0x20},
                                         ReservedCase{0xFE, indirect_report, 0x77}),
                         [](const auto& info) {
                             // The number appears in decimal, so postbyte $87 is found as
                             // postbyte_135.
                             return "postbyte_" + std::to_string(info.param.postbyte);
                         });

TEST(ReservedPostbyte, IndirectPostIncrementReportsTwiceAndKeepsRegister) {
    for (uint8_t postbyte : {0x90, 0xB0}) { // [,X+] and [,Y+]
        Machine m;
        m.load(0x0000, {0x20, 0x00});
        m.load(0x2000, {0x77});
        m.load(0x1000, {0xA6, postbyte});
        m.pc = 0x1000;
        m.x = 0x3000;
        m.y = 0x4000;
        testing::internal::CaptureStderr();
        m.execute();
        // The order of the reports follows the order of work: the indirection is rejected first,
        // the increment after it. X and Y must not become $3001 or $4001.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), indirect + post_increment_report);
        EXPECT_EQ(m.halted, 1);
        EXPECT_EQ(m.a, 0x77);
        EXPECT_EQ(m.x, 0x3000);
        EXPECT_EQ(m.y, 0x4000);
    }
}

TEST(ReservedPostbyte, IndirectPreDecrementReportsTwiceAndKeepsRegister) {
    for (uint8_t postbyte : {0x92, 0xD2}) { // [,-X] and [,-U]
        Machine m;
        m.load(0x0000, {0x20, 0x00});
        m.load(0x2000, {0x77});
        m.load(0x1000, {0xA6, postbyte});
        m.pc = 0x1000;
        m.x = 0x3000;
        m.u = 0x5000;
        testing::internal::CaptureStderr();
        m.execute();
        // Here the decrement is reported first, because it comes before the indirection. The load
        // still goes through the pointer at $0000, giving $77, and X and U are not lowered by one.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), pre_decrement_report + indirect);
        EXPECT_EQ(m.halted, 1);
        EXPECT_EQ(m.a, 0x77);
        EXPECT_EQ(m.x, 0x3000);
        EXPECT_EQ(m.u, 0x5000);
    }
}

// Sets pc and ir by hand because no instruction is fetched; the report prints these fields as they
// stand.
TEST(AddressingMode, OperandWithoutAModeIsReportedAsZero) {
    Machine m;
    m.pc = 0x1234;
    m.ir = 0x0012;
    m.addressing_mode = Inherent;
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.read_operand(), 0);
    EXPECT_EQ(m.read_word_operand(), 0);
    EXPECT_EQ(m.effective_address(), 0);
    const std::string report = "\r\ninvalid addressing mode : pc = [1234], ir = [0012]\r\n";
    // Each call reports once, the word read included, so it does not fail separately for its two
    // bytes. The halt set by the first call does not silence the later ones.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report + report + report);
    EXPECT_EQ(m.halted, 1);
    // No operand byte is fetched in this mode, so PC stays where it was.
    EXPECT_EQ(m.pc, 0x1234);
}

// Immediate is valid for read_operand() and read_word_operand(), which take the data at PC, but it
// names no address. Asking for one is therefore handled like a missing mode: a report, the value 0
// and a halt.
TEST(AddressingMode, ImmediateHasNoEffectiveAddress) {
    Machine m;
    m.pc = 0x2000;
    m.ir = 0x0097;
    m.addressing_mode = Immediate;
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.effective_address(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\r\ninvalid addressing mode : pc = [2000], ir = [0097]\r\n");
    EXPECT_EQ(m.halted, 1);
}

} // namespace
