// TFR and EXG: same-width pairs move or swap, every other pair is reported
// and changes nothing.
#include "tests/cpu/test_machine.h"

using namespace flags;

namespace {

class Transfer : public testing::TestWithParam<StateCase> {};
TEST_P(Transfer, Runs) {
    run_state_case(GetParam());
}

// A case holds its name, the instruction bytes, the registers set beforehand and those expected
// afterwards. The postbyte's high nibble picks the first register, which is the source for TFR,
// and the low nibble the second: 0x12 is X to Y. Where PC is read, as in exg_d_pc, the value is
// 0x1002, the address past the two-byte instruction.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Transfer,
    testing::Values(
        StateCase{"tfr_x_to_y", {0x1F, 0x12}, {.x = 0x1234}, {.y = 0x1234}},
        StateCase{
            "exg_a_b_swaps_d_bytes", {0x1E, 0x89}, {.a = 0x12, .b = 0x34}, {.a = 0x34, .b = 0x12}},
        StateCase{"tfr_a_to_cc_sets_e_f_i", {0x1F, 0x8A}, {.a = 0xD5}, {.cc = 0xD5}},
        StateCase{"tfr_x_to_pc_jumps", {0x1F, 0x15}, {.x = 0x3000}, {.pc = 0x3000}},
        StateCase{
            "exg_d_pc", {0x1E, 0x05}, {.a = 0x30, .b = 0x00}, {.a = 0x10, .b = 0x02, .pc = 0x3000}},
        StateCase{"tfr_pc_to_d_is_next_address", {0x1F, 0x50}, {}, {.a = 0x10, .b = 0x02}},
        StateCase{"exg_x_x_unchanged", {0x1E, 0x11}, {.x = 0x1234}, {}},
        StateCase{"exg_u_s", {0x1E, 0x34}, {.u = 0x1111, .s = 0x2222}, {.u = 0x2222, .s = 0x1111}},
        StateCase{"tfr_d_to_s", {0x1F, 0x04}, {.a = 0x01, .b = 0x80}, {.s = 0x0180}},
        StateCase{"tfr_cc_to_dp", {0x1F, 0xAB}, {.cc = 0x2A}, {.dp = 0x2A}},
        StateCase{"exg_b_dp", {0x1E, 0x9B}, {.b = 0x01, .dp = 0x02}, {.b = 0x02, .dp = 0x01}},
        StateCase{"exg_cc_a", {0x1E, 0xA8}, {.a = 0x0F, .cc = 0xF0}, {.a = 0xF0, .cc = 0x0F}},
        StateCase{
            "tfr_keeps_flags", {0x1F, 0x21}, {.cc = N | Z | V | C, .y = 0x0000}, {.x = 0x0000}}),
    case_name);

// Codes 0 to 5 are the 16-bit registers and 8 to 11 the 8-bit ones; both nibbles must fall in the
// same group. 0x89 passes as bytes, while 0x81 mixes the groups and fails. That leaves 36 + 16 =
// 52 valid postbytes out of 256 for each opcode.
bool valid_pair(int postbyte) {
    int first = postbyte >> 4, second = postbyte & 0x0F;
    bool words = first <= 5 && second <= 5;
    bool bytes = first >= 8 && first <= 11 && second >= 8 && second <= 11;
    return words || bytes;
}

// Every postbyte of both instructions: a pair of mixed width or with an
// unused code prints its report, halts, and leaves every register alone.
TEST(Transfer, EveryInvalidPairIsReportedAndChangesNothing) {
    for (uint8_t opcode : {0x1F, 0x1E}) {
        const char* text = opcode == 0x1F ? "transfer register" : "exchange register";
        for (int postbyte = 0; postbyte < 0x100; postbyte++) {
            SCOPED_TRACE(testing::Message() << std::hex << int{opcode} << " " << postbyte);
            // A fresh machine for each postbyte, so a halt or a changed register can't carry over
            // into the next round.
            Machine m;
            m.load(0x1000, {opcode, static_cast<uint8_t>(postbyte)});
            m.pc = 0x1000;
            m.d = 0x1234;
            m.x = 0x5678;
            m.y = 0x9ABC;
            m.u = 0xDEF0;
            m.s = 0x0FED;
            m.dp = 0x42;
            m.cc = 0xA5;
            // Only one capture of stderr may be open at a time, so it is fetched again before any
            // check can leave the round.
            testing::internal::CaptureStderr();
            m.execute();
            std::string report = testing::internal::GetCapturedStderr();
            if (valid_pair(postbyte)) {
                EXPECT_EQ(report, "");
                EXPECT_EQ(m.halted, 0);
                // A valid pair may rewrite these registers; the exact moves are the business of
                // the table above.
                continue;
            }
            char expected[80];
            snprintf(expected, sizeof expected, "\r\ninvalid %s : pc = [1002], ir = [00%02x]\r\n",
                     text, opcode);
            EXPECT_EQ(report, expected);
            EXPECT_EQ(m.halted, 1);
            // PC has moved past the opcode and postbyte, which is also the address the report
            // prints.
            EXPECT_EQ(m.pc, 0x1002);
            EXPECT_EQ(m.d, 0x1234);
            EXPECT_EQ(m.x, 0x5678);
            EXPECT_EQ(m.y, 0x9ABC);
            EXPECT_EQ(m.u, 0xDEF0);
            EXPECT_EQ(m.s, 0x0FED);
            EXPECT_EQ(m.dp, 0x42);
            EXPECT_EQ(m.cc, 0xA5);
        }
    }
}

TEST(Transfer, RejectedTransferStopsTheRunAfterTheInstruction) {
    Machine m;
    m.load(0x1000, {0x4C, 0x1F, 0x81, 0x4C}); // INCA, TFR A,X, INCA
    m.pc = 0x1000;
    m.x = 0x7777;
    testing::internal::CaptureStderr();
    m.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\r\ninvalid transfer register : pc = [1003], ir = [001f]\r\n");
    // A is 1 because the first INCA ran and the one at 0x1003 did not; a run that carried on would
    // give 2.
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.x, 0x7777);
    EXPECT_EQ(m.pc, 0x1003);
}

} // namespace
