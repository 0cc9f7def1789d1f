// One-instruction state tests of the data operations: registers and memory
// before, the instruction's bytes, what changes after. Expected values are
// worked out by hand from the flag rules, one row per rule or edge case.
#include "tests/cpu/test_machine.h"

using namespace flags;

namespace {

// Five groups of rows run through this one parameterised body, so a new case is a new table row
// and no new code. A row reads name, instruction bytes, registers before, registers that change,
// memory before, memory after; trailing parts may be left out. C++ wants designated initializers
// in member order, which in these rows runs a, b, dp, cc, x, y, u, s.
class Arithmetic : public testing::TestWithParam<StateCase> {};
TEST_P(Arithmetic, Runs) {
    run_state_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Add, Arithmetic,
    testing::Values(
        StateCase{"adda_7f_01_overflows", {0x8B, 0x01}, {.a = 0x7F}, {.a = 0x80, .cc = H | N | V}},
        StateCase{"adda_ff_01_carries", {0x8B, 0x01}, {.a = 0xFF}, {.a = 0x00, .cc = H | Z | C}},
        StateCase{"adda_80_80_overflows_to_zero",
                  {0x8B, 0x80},
                  {.a = 0x80},
                  {.a = 0x00, .cc = Z | V | C}},
        StateCase{"adda_keeps_e_f_i",
                  {0x8B, 0x01},
                  {.a = 0x01, .cc = E | F | I},
                  {.a = 0x02, .cc = E | F | I}},
        StateCase{"adda_clears_hnzvc",
                  {0x8B, 0x01},
                  {.a = 0x01, .cc = H | N | Z | V | C},
                  {.a = 0x02, .cc = 0}},
        StateCase{"addb_direct",
                  {0xDB, 0x40},
                  {.b = 0x10, .dp = 0x20},
                  {.b = 0x32, .cc = 0},
                  {{0x2040, {0x22}}}},
        StateCase{"adca_0f_00_carry_in_half_carries",
                  {0x89, 0x00},
                  {.a = 0x0F, .cc = C},
                  {.a = 0x10, .cc = H}},
        StateCase{"adcb_ff_00_carry_in_wraps",
                  {0xC9, 0x00},
                  {.b = 0xFF, .cc = C},
                  {.b = 0x00, .cc = H | Z | C}},
        StateCase{"adca_without_carry_in", {0x89, 0x01}, {.a = 0x01}, {.a = 0x02}}),
    case_name);

// C is the borrow here, and H must come out as it went in. The rows with H clear rule out both
// ways of computing it: 0x61 - 0x0D borrows from the high nibble, while 0x15 - 0x03 does not
// borrow but would carry out of bit 3 if done by adding the complement. 0x00 - 0xFF - 1 = -0x100
// gives zero with C set; adding the borrow to the operand in eight bits first would wrap it to 0
// and lose that C. Compare rows name only cc as changing, so the register must keep its value.
INSTANTIATE_TEST_SUITE_P(
    Subtract, Arithmetic,
    testing::Values(
        StateCase{"suba_00_01_borrows_h_kept_set",
                  {0x80, 0x01},
                  {.a = 0x00, .cc = H},
                  {.a = 0xFF, .cc = H | N | C}},
        StateCase{"suba_15_03_h_kept_clear", {0x80, 0x03}, {.a = 0x15}, {.a = 0x12, .cc = 0}},
        StateCase{"suba_80_01_overflows", {0x80, 0x01}, {.a = 0x80}, {.a = 0x7F, .cc = V}},
        StateCase{
            "subb_equal_is_zero", {0xC0, 0x42}, {.b = 0x42, .cc = N | V | C}, {.b = 0x00, .cc = Z}},
        StateCase{
            "sbca_00_ff_borrow_in", {0x82, 0xFF}, {.a = 0x00, .cc = C}, {.a = 0x00, .cc = Z | C}},
        StateCase{"sbcb_without_borrow_in", {0xC2, 0x01}, {.b = 0x05}, {.b = 0x04, .cc = 0}},
        StateCase{
            "sbcb_borrow_in_h_kept", {0xC2, 0x01}, {.b = 0x05, .cc = C | H}, {.b = 0x03, .cc = H}},
        StateCase{
            "cmpa_10_01_h_kept", {0x81, 0x01}, {.a = 0x10, .cc = H | N | Z | V | C}, {.cc = H}},
        StateCase{"cmpa_15_03_h_kept_clear", {0x81, 0x03}, {.a = 0x15}, {.cc = 0}},
        StateCase{"cmpa_61_0d_h_kept_clear", {0x81, 0x0D}, {.a = 0x61}, {.cc = 0}},
        StateCase{"cmpa_01_02_borrows", {0x81, 0x02}, {.a = 0x01}, {.cc = N | C}},
        StateCase{"cmpa_80_01_overflows", {0x81, 0x01}, {.a = 0x80}, {.cc = V}},
        StateCase{"cmpb_direct_equal",
                  {0xD1, 0x40},
                  {.b = 0x99, .dp = 0x20},
                  {.cc = Z},
                  {{0x2040, {0x99}}}}),
    case_name);

// NEG is 0 minus the operand, so C is set for every value but 0x00, and 0x80 is its own negative,
// which sets V. INC and DEC leave C alone even when they wrap: 0xFF to 0x00 keeps C clear and 0x7F
// to 0x80 keeps it set. V marks just the steps 0x7F to 0x80 and 0x80 to 0x7F. The memory rows
// repeat the operations as read, change and write back, with 0x84 as the indexed postbyte for ,X
// without an offset.
INSTANTIATE_TEST_SUITE_P(
    NegIncDec, Arithmetic,
    testing::Values(
        StateCase{"nega_80", {0x40}, {.a = 0x80}, {.a = 0x80, .cc = N | V | C}},
        StateCase{"nega_00", {0x40}, {.a = 0x00, .cc = N | V | C}, {.a = 0x00, .cc = Z}},
        StateCase{"negb_01", {0x50}, {.b = 0x01, .cc = H}, {.b = 0xFF, .cc = H | N | C}},
        StateCase{
            "inca_7f_overflows_c_kept", {0x4C}, {.a = 0x7F, .cc = C}, {.a = 0x80, .cc = N | V | C}},
        StateCase{"incb_ff_wraps_c_kept_clear", {0x5C}, {.b = 0xFF, .cc = N}, {.b = 0x00, .cc = Z}},
        StateCase{
            "deca_80_overflows_c_kept", {0x4A}, {.a = 0x80, .cc = C}, {.a = 0x7F, .cc = V | C}},
        StateCase{"decb_01_zero", {0x5A}, {.b = 0x01}, {.b = 0x00, .cc = Z}},
        StateCase{"decb_00_wraps_no_carry", {0x5A}, {.b = 0x00}, {.b = 0xFF, .cc = N}},
        StateCase{"neg_direct",
                  {0x00, 0x40},
                  {.dp = 0x20},
                  {.cc = N | C},
                  {{0x2040, {0x01}}},
                  {{0x2040, {0xFF}}}},
        StateCase{"inc_extended",
                  {0x7C, 0x20, 0x00},
                  {},
                  {.cc = N | V},
                  {{0x2000, {0x7F}}},
                  {{0x2000, {0x80}}}},
        StateCase{"dec_indexed",
                  {0x6A, 0x84},
                  {.x = 0x2000},
                  {.cc = Z},
                  {{0x2000, {0x01}}},
                  {{0x2000, {0x00}}}}),
    case_name);

// Flags follow the whole 16-bit result, not either byte: 0x12FF + 1 = 0x1300 has a zero low byte
// and still leaves Z clear. H is kept, unlike in the byte additions. A register missing from the
// state before counts as zero, which is how subd_0000_0001 gets 0xFFFF from an empty one. Prefixes
// 0x10 and 0x11 pick another register for the same second byte: 0x83 is SUBD alone, CMPD after
// 0x10 and CMPU after 0x11. Words lie in memory high byte first.
INSTANTIATE_TEST_SUITE_P(
    Word, Arithmetic,
    testing::Values(
        StateCase{"addd_7fff_0001_overflows",
                  {0xC3, 0x00, 0x01},
                  {.a = 0x7F, .b = 0xFF},
                  {.a = 0x80, .b = 0x00, .cc = N | V}},
        StateCase{"addd_ffff_0001_carries",
                  {0xC3, 0x00, 0x01},
                  {.a = 0xFF, .b = 0xFF, .cc = H},
                  {.a = 0x00, .b = 0x00, .cc = H | Z | C}},
        StateCase{"addd_byte_carry_into_a",
                  {0xC3, 0x00, 0x01},
                  {.a = 0x12, .b = 0xFF},
                  {.a = 0x13, .b = 0x00, .cc = 0}},
        StateCase{
            "subd_0000_0001_borrows", {0x83, 0x00, 0x01}, {}, {.a = 0xFF, .b = 0xFF, .cc = N | C}},
        StateCase{"subd_8000_0001_overflows",
                  {0x83, 0x00, 0x01},
                  {.a = 0x80},
                  {.a = 0x7F, .b = 0xFF, .cc = V}},
        StateCase{"subd_extended",
                  {0xB3, 0x20, 0x00},
                  {.a = 0x12, .b = 0x34},
                  {.a = 0x00, .b = 0x00, .cc = Z},
                  {{0x2000, {0x12, 0x34}}}},
        StateCase{"cmpx_8000_0001_overflows", {0x8C, 0x00, 0x01}, {.x = 0x8000}, {.cc = V}},
        StateCase{
            "cmpd_equal", {0x10, 0x83, 0x12, 0x34}, {.a = 0x12, .b = 0x34, .cc = N | C}, {.cc = Z}},
        StateCase{"cmpy_borrows", {0x10, 0x8C, 0x00, 0x02}, {.y = 0x0001}, {.cc = N | C}},
        StateCase{"cmpu_greater", {0x11, 0x83, 0x00, 0x01}, {.u = 0x0100}, {.cc = 0}},
        StateCase{"cmps_direct_equal",
                  {0x11, 0x9C, 0x40},
                  {.dp = 0x20, .s = 0xABCD},
                  {.cc = Z},
                  {{0x2040, {0xAB, 0xCD}}}},
        StateCase{"cmpx_keeps_h", {0x8C, 0x00, 0x00}, {.cc = H}, {.cc = H | Z}}),
    case_name);

// DAA adds 0x06 if H is set or the low digit is above 9, and 0x60 if C is set, the high digit is
// above 9, or it is 9 with a low digit above 9. So 0x9A gets 0x66 and becomes 0x00 with C, while
// 0x8A gets only 0x06 and becomes 0x90. MUL takes Z from all of D but C from bit 7 of B: 0x0C *
// 0x0C = 0x0090 sets C, 0xFE01 does not. ABX treats B as unsigned: 0xFFFF + 0xFF wraps to 0x00FE,
// where a signed B would give 0xFFFE.
INSTANTIATE_TEST_SUITE_P(
    Special, Arithmetic,
    testing::Values(
        StateCase{"daa_9a_to_00_carries", {0x19}, {.a = 0x9A}, {.a = 0x00, .cc = Z | C}},
        StateCase{
            "daa_20_with_carry_to_80", {0x19}, {.a = 0x20, .cc = C}, {.a = 0x80, .cc = N | C}},
        StateCase{
            "daa_half_carry_adds_06", {0x19}, {.a = 0x13, .cc = H | V}, {.a = 0x19, .cc = H | V}},
        StateCase{"daa_valid_bcd_unchanged_clears_c",
                  {0x19},
                  {.a = 0x42, .cc = N | Z},
                  {.a = 0x42, .cc = 0}},
        StateCase{"daa_high_8_low_a_adds_06", {0x19}, {.a = 0x8A}, {.a = 0x90, .cc = N}},
        StateCase{"daa_high_a_adds_60", {0x19}, {.a = 0xA5}, {.a = 0x05, .cc = C}},
        StateCase{"mul_ff_ff",
                  {0x3D},
                  {.a = 0xFF, .b = 0xFF, .cc = Z | C},
                  {.a = 0xFE, .b = 0x01, .cc = 0}},
        StateCase{"mul_sets_c_from_bit_7_of_b",
                  {0x3D},
                  {.a = 0x0C, .b = 0x0C, .cc = N | V},
                  {.a = 0x00, .b = 0x90, .cc = N | V | C}},
        StateCase{"mul_zero", {0x3D}, {.a = 0x00, .b = 0x37}, {.a = 0x00, .b = 0x00, .cc = Z}},
        StateCase{"mul_zero_keeps_n",
                  {0x3D},
                  {.a = 0x00, .b = 0x37, .cc = N},
                  {.a = 0x00, .b = 0x00, .cc = N | Z}},
        StateCase{
            "sex_positive", {0x1D}, {.a = 0x12, .b = 0x05, .cc = N | Z}, {.a = 0x00, .cc = 0}},
        StateCase{"sex_negative", {0x1D}, {.b = 0x80}, {.a = 0xFF, .cc = N}},
        StateCase{
            "sex_zero", {0x1D}, {.a = 0x12, .b = 0x00, .cc = V | C}, {.a = 0x00, .cc = Z | V | C}},
        StateCase{"abx_wraps_unsigned_cc_kept",
                  {0x3A},
                  {.b = 0xFF, .cc = 0xFF, .x = 0xFFFF},
                  {.x = 0x00FE}}),
    case_name);

// Same scheme as Arithmetic under another suite name, so that a test filter can pick the bitwise,
// shift and condition code rows apart from the sums.
class Logic : public testing::TestWithParam<StateCase> {};
TEST_P(Logic, Runs) {
    run_state_case(GetParam());
}

// N and Z follow the result, V is cleared, and C and H keep their values, so rows start with V, C
// or H set to tell cleared from untouched. 0xF0 & 0x3C = 0x30 drops V and keeps C. BIT sets the
// flags of an AND but discards the result: 0x81 & 0x80 gives N while A must stay 0x81, which is
// why its rows list cc alone.
INSTANTIATE_TEST_SUITE_P(
    AndBitEorOr, Logic,
    testing::Values(
        StateCase{
            "anda_clears_v_keeps_c", {0x84, 0x3C}, {.a = 0xF0, .cc = V | C}, {.a = 0x30, .cc = C}},
        StateCase{"andb_zero", {0xC4, 0xF0}, {.b = 0x0F}, {.b = 0x00, .cc = Z}},
        StateCase{"bita_not_stored", {0x85, 0x80}, {.a = 0x81, .cc = V}, {.cc = N}},
        StateCase{"bitb_zero", {0xC5, 0x01}, {.b = 0x80}, {.cc = Z}},
        StateCase{"eora", {0x88, 0x0F}, {.a = 0xFF}, {.a = 0xF0, .cc = N}},
        StateCase{"eorb_to_zero", {0xC8, 0x5A}, {.b = 0x5A, .cc = H}, {.b = 0x00, .cc = H | Z}},
        StateCase{"ora_zero", {0x8A, 0x00}, {.a = 0x00}, {.a = 0x00, .cc = Z}},
        StateCase{"orb_direct",
                  {0xDA, 0x40},
                  {.b = 0x01, .dp = 0x20},
                  {.b = 0x81, .cc = N},
                  {{0x2040, {0x80}}}}),
    case_name);

// COM sets C whatever the operand, even for 0x00, and clears V. CLR forces N, V and C to 0 and Z
// to 1 but leaves H. TST clears V and keeps C, which sets it apart from a compare with zero, where
// C would be cleared. In tst_direct_not_written the memory before and after is the same 0x90, so
// the operand must survive the test.
INSTANTIATE_TEST_SUITE_P(
    ComClrTst, Logic,
    testing::Values(
        StateCase{"coma_00", {0x43}, {.a = 0x00, .cc = V}, {.a = 0xFF, .cc = N | C}},
        StateCase{"comb_ff", {0x53}, {.b = 0xFF}, {.b = 0x00, .cc = Z | C}},
        StateCase{"com_extended",
                  {0x73, 0x20, 0x00},
                  {},
                  {.cc = C},
                  {{0x2000, {0x80}}},
                  {{0x2000, {0x7F}}}},
        StateCase{
            "clra_keeps_h", {0x4F}, {.a = 0x55, .cc = H | N | V | C}, {.a = 0x00, .cc = H | Z}},
        StateCase{"clrb", {0x5F}, {.b = 0x80}, {.b = 0x00, .cc = Z}},
        StateCase{"clr_indexed",
                  {0x6F, 0x84},
                  {.cc = N | C, .x = 0x2000},
                  {.cc = Z},
                  {{0x2000, {0xAA}}},
                  {{0x2000, {0x00}}}},
        StateCase{"tsta_negative_keeps_c", {0x4D}, {.a = 0x80, .cc = V | C}, {.cc = N | C}},
        StateCase{"tstb_zero", {0x5D}, {.b = 0x00}, {.cc = Z}},
        StateCase{"tst_direct_not_written",
                  {0x0D, 0x40},
                  {.dp = 0x20},
                  {.cc = N},
                  {{0x2040, {0x90}}},
                  {{0x2040, {0x90}}}}),
    case_name);

// The bit shifted out lands in C. Left shifts and rotates set V to bit 7 XOR bit 6 of the operand:
// 0xC0 gives 0 and 0x40 gives 1. Right shifts leave V alone, as the ASR and LSR rows that start
// with it set show. ASR repeats bit 7, so 0x81 becomes 0xC0; LSR brings in 0, so N always ends
// clear. Rotates bring in the old C, which must be read before the new one replaces it: ROL of
// 0x80 with C set gives 0x01 and C again.
INSTANTIATE_TEST_SUITE_P(
    ShiftRotate, Logic,
    testing::Values(
        StateCase{"asla_c0", {0x48}, {.a = 0xC0, .cc = H}, {.a = 0x80, .cc = H | N | C}},
        StateCase{"asla_40_overflows", {0x48}, {.a = 0x40}, {.a = 0x80, .cc = N | V}},
        StateCase{"aslb_80_to_zero", {0x58}, {.b = 0x80}, {.b = 0x00, .cc = Z | V | C}},
        StateCase{"asra_81_keeps_v", {0x47}, {.a = 0x81, .cc = V}, {.a = 0xC0, .cc = N | V | C}},
        StateCase{"asrb_02", {0x57}, {.b = 0x02, .cc = C}, {.b = 0x01, .cc = 0}},
        StateCase{"lsra_01", {0x44}, {.a = 0x01, .cc = N}, {.a = 0x00, .cc = Z | C}},
        StateCase{"lsrb_80_clears_n", {0x54}, {.b = 0x80, .cc = V}, {.b = 0x40, .cc = V}},
        StateCase{"rola_80_with_carry", {0x49}, {.a = 0x80, .cc = C}, {.a = 0x01, .cc = V | C}},
        StateCase{"rolb_40", {0x59}, {.b = 0x40}, {.b = 0x80, .cc = N | V}},
        StateCase{"rora_01_with_carry", {0x46}, {.a = 0x01, .cc = C}, {.a = 0x80, .cc = N | C}},
        StateCase{"rorb_02", {0x56}, {.b = 0x02}, {.b = 0x01, .cc = 0}},
        StateCase{"asl_direct",
                  {0x08, 0x40},
                  {.dp = 0x20},
                  {.cc = N | V},
                  {{0x2040, {0x41}}},
                  {{0x2040, {0x82}}}},
        StateCase{"asr_extended",
                  {0x77, 0x20, 0x00},
                  {},
                  {.cc = N},
                  {{0x2000, {0x80}}},
                  {{0x2000, {0xC0}}}},
        StateCase{"lsr_indexed",
                  {0x64, 0x84},
                  {.x = 0x2000},
                  {.cc = C},
                  {{0x2000, {0x03}}},
                  {{0x2000, {0x01}}}},
        StateCase{"rol_extended",
                  {0x79, 0x20, 0x00},
                  {.cc = C},
                  {.cc = 0},
                  {{0x2000, {0x01}}},
                  {{0x2000, {0x03}}}},
        StateCase{"ror_direct",
                  {0x06, 0x40},
                  {.dp = 0x20},
                  {.cc = Z | C},
                  {{0x2040, {0x01}}},
                  {{0x2040, {0x00}}}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    ConditionCodes, Logic,
    testing::Values(StateCase{"andcc_af_clears_i_and_f", {0x1C, 0xAF}, {.cc = 0xFF}, {.cc = 0xAF}},
                    StateCase{"andcc_00_clears_all", {0x1C, 0x00}, {.cc = 0xFF}, {.cc = 0x00}},
                    StateCase{"orcc_50_sets_i_and_f", {0x1A, 0x50}, {.cc = C}, {.cc = F | I | C}},
                    StateCase{"orcc_80_sets_e", {0x1A, 0x80}, {}, {.cc = E}}),
    case_name);

// Groups the instructions that move values or addresses and do no arithmetic on data. Their flag
// rules differ by group: loads and stores set N and Z from the value moved, address loads touch Z
// at most.
class LoadStore : public testing::TestWithParam<StateCase> {};
TEST_P(LoadStore, Runs) {
    run_state_case(GetParam());
}

// Loading clears V and keeps C; for words N is bit 15 and Z needs all sixteen bits zero. The last
// two rows guard the address of the second byte: after 0x20FF it is 0x2100, not 0x2000, and after
// 0xFFFF it is 0x0000. That wrapped case needs two memory entries, since its bytes lie at opposite
// ends of memory. The prefix 0x10 turns LDX and LDU into LDY and LDS.
INSTANTIATE_TEST_SUITE_P(
    Load, LoadStore,
    testing::Values(
        StateCase{"lda_zero_keeps_c",
                  {0x86, 0x00},
                  {.a = 0x12, .cc = N | V | C},
                  {.a = 0x00, .cc = Z | C}},
        StateCase{"ldb_negative", {0xC6, 0x80}, {}, {.b = 0x80, .cc = N}},
        StateCase{"ldd_immediate", {0xCC, 0x12, 0x34}, {.cc = Z}, {.a = 0x12, .b = 0x34, .cc = 0}},
        StateCase{"ldx_negative", {0x8E, 0x80, 0x00}, {}, {.cc = N, .x = 0x8000}},
        StateCase{"ldy_clears_v", {0x10, 0x8E, 0x12, 0x34}, {.cc = V | C}, {.cc = C, .y = 0x1234}},
        StateCase{"ldu_zero", {0xCE, 0x00, 0x00}, {.u = 0x5555}, {.cc = Z, .u = 0x0000}},
        StateCase{"lds_immediate", {0x10, 0xCE, 0x01, 0x00}, {}, {.s = 0x0100}},
        StateCase{"ldx_extended",
                  {0xBE, 0x20, 0x00},
                  {},
                  {.cc = N, .x = 0xBEEF},
                  {{0x2000, {0xBE, 0xEF}}}},
        StateCase{"lda_indexed", {0xA6, 0x84}, {.x = 0x2000}, {.a = 0x7F}, {{0x2000, {0x7F}}}},
        StateCase{"ldd_across_a_page",
                  {0xFC, 0x20, 0xFF},
                  {},
                  {.a = 0x12, .b = 0x34},
                  {{0x20FF, {0x12, 0x34}}}},
        StateCase{"ldd_wraps_past_ffff",
                  {0xFC, 0xFF, 0xFF},
                  {},
                  {.a = 0x12, .b = 0x34},
                  {{0xFFFF, {0x12}}, {0x0000, {0x34}}}}),
    case_name);

// Flags come from the value stored, by the same rules as for loads. The empty fifth part means
// that the row sets no memory up beforehand; the sixth is what must be there afterwards.
// stb_extended_zero puts 0xFF at its target first so that storing a zero shows as a change. Words
// go out high byte first, and std_wraps_past_ffff puts 0x12 at 0xFFFF and 0x34 at 0x0000. Postbyte
// 0xA4 is ,Y where 0x84 is ,X.
INSTANTIATE_TEST_SUITE_P(Store, LoadStore,
                         testing::Values(StateCase{"sta_direct_negative",
                                                   {0x97, 0x40},
                                                   {.a = 0x80, .dp = 0x20, .cc = V | C},
                                                   {.cc = N | C},
                                                   {},
                                                   {{0x2040, {0x80}}}},
                                         StateCase{"stb_extended_zero",
                                                   {0xF7, 0x20, 0x00},
                                                   {.b = 0x00},
                                                   {.cc = Z},
                                                   {{0x2000, {0xFF}}},
                                                   {{0x2000, {0x00}}}},
                                         StateCase{"std_indexed_big_endian",
                                                   {0xED, 0x84},
                                                   {.a = 0x12, .b = 0x34, .x = 0x2000},
                                                   {.cc = 0},
                                                   {},
                                                   {{0x2000, {0x12, 0x34}}}},
                                         StateCase{"std_wraps_past_ffff",
                                                   {0xFD, 0xFF, 0xFF},
                                                   {.a = 0x12, .b = 0x34},
                                                   {.cc = 0},
                                                   {},
                                                   {{0xFFFF, {0x12}}, {0x0000, {0x34}}}},
                                         StateCase{"stx_extended",
                                                   {0xBF, 0x20, 0x00},
                                                   {.x = 0x8001},
                                                   {.cc = N},
                                                   {},
                                                   {{0x2000, {0x80, 0x01}}}},
                                         StateCase{"sty_direct",
                                                   {0x10, 0x9F, 0x40},
                                                   {.dp = 0x20, .y = 0x0000},
                                                   {.cc = Z},
                                                   {},
                                                   {{0x2040, {0x00, 0x00}}}},
                                         StateCase{"stu_extended",
                                                   {0xFF, 0x20, 0x00},
                                                   {.u = 0x1234},
                                                   {.cc = 0},
                                                   {},
                                                   {{0x2000, {0x12, 0x34}}}},
                                         StateCase{"sts_indexed",
                                                   {0x10, 0xEF, 0xA4},
                                                   {.y = 0x2000, .s = 0x4321},
                                                   {.cc = 0},
                                                   {},
                                                   {{0x2000, {0x43, 0x21}}}}),
                         case_name);

// The register gets the computed address itself, not what memory holds there. LEAX and LEAY set or
// clear Z and leave the rest of CC; LEAS and LEAU leave all of it, so S reaching 0 does not set Z.
// Short postbytes hold a signed five-bit offset: 0x21 is 1,Y and 0x7F is -1,S. With ,X+ the
// address is taken before the increment and then written over X, so X stays 0x2000; with ,--X the
// decrement comes first and gives 0x1FFE.
INSTANTIATE_TEST_SUITE_P(
    LoadEffectiveAddress, LoadStore,
    testing::Values(
        StateCase{"leax_zero_sets_z_only",
                  {0x30, 0xA4},
                  {.cc = N | C, .x = 0x1234, .y = 0x0000},
                  {.cc = N | Z | C, .x = 0x0000}},
        StateCase{"leax_nonzero_clears_z",
                  {0x30, 0x01},
                  {.cc = Z | V, .x = 0x0000},
                  {.cc = V, .x = 0x0001}},
        StateCase{"leay_wraps_to_zero", {0x31, 0x21}, {.y = 0xFFFF}, {.cc = Z, .y = 0x0000}},
        StateCase{"leas_never_changes_cc", {0x32, 0x7F}, {.cc = 0x00, .s = 0x0001}, {.s = 0x0000}},
        StateCase{"leau_never_changes_cc",
                  {0x33, 0xC9, 0x10, 0x00},
                  {.cc = Z, .u = 0x1000},
                  {.u = 0x2000}},
        StateCase{"leax_x_plus_leaves_x", {0x30, 0x80}, {.x = 0x2000}, {.x = 0x2000}},
        StateCase{"leax_minus_minus_x", {0x30, 0x83}, {.x = 0x2000}, {.x = 0x1FFE}}),
    case_name);

} // namespace
