// Complete small programs on the flat-RAM machine: a loop calling a
// subroutine, PSHS/PULS of every register, SWI with RTI back, and the
// benchmark's sieve, whose prime count is known independently.
#include "bench/sieve_program.h"
#include "tests/cpu/test_machine.h"

using namespace flags;

namespace {

// Sum of the squares 1..10 = 385, squares by a subroutine using MUL; the
// run ends on an invalid transfer.
TEST(Program, LoopWithSubroutineSumsSquares) {
    Machine m;
    m.load(0x1000, {
                       0x10, 0xCE, 0x02, 0x00, // 1000      LDS  #$0200
                       0xCC, 0x00, 0x00,       // 1004      LDD  #0
                       0xDD, 0x10,             // 1007      STD  <$10     total
                       0xC6, 0x0A,             // 1009      LDB  #10
                       0xD7, 0x12,             // 100B      STB  <$12     n
                       0xD6, 0x12,             // 100D loop LDB  <$12
                       0x8D, 0x0C,             // 100F      BSR  square
                       0xD3, 0x10,             // 1011      ADDD <$10
                       0xDD, 0x10,             // 1013      STD  <$10
                       0x0A, 0x12,             // 1015      DEC  <$12
                       0x26, 0xF4,             // 1017      BNE  loop
                       0x1F, 0x81,             // 1019      TFR  A,X      stops the run
                       0x12, 0x12,             // 101B      NOP  NOP
                       0x1F, 0x98,             // 101D sq   TFR  B,A
                       0x3D,                   // 101F      MUL
                       0x39,                   // 1020      RTS
                   });
    m.pc = 0x1000;
    testing::internal::CaptureStderr();
    m.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\r\ninvalid transfer register : pc = [101b], ir = [001f]\r\n");
    EXPECT_EQ(m.memory[0x10], 0x01);
    EXPECT_EQ(m.memory[0x11], 0x81);
    EXPECT_EQ(m.d, 385);
    EXPECT_EQ(m.memory[0x12], 0);
    EXPECT_EQ(m.s, 0x0200);
}

// Pushes every register including PC, clobbers them, and pulls them all
// back: the pulled PC returns to the instruction after the push.
TEST(Program, PushAndPullEveryRegister) {
    Machine m;
    m.load(0x1000, {
                       0x10, 0xCE, 0x02, 0x00, // 1000      LDS  #$0200
                       0xCC, 0x12, 0x34,       // 1004      LDD  #$1234
                       0x8E, 0x56, 0x78,       // 1007      LDX  #$5678
                       0x10, 0x8E, 0x9A, 0xBC, // 100A      LDY  #$9ABC
                       0xCE, 0xDE, 0xF0,       // 100E      LDU  #$DEF0
                       0x86, 0x22,             // 1011      LDA  #$22
                       0x1F, 0x8B,             // 1013      TFR  A,DP
                       0x86, 0x12,             // 1015      LDA  #$12
                       0x1A, 0x01,             // 1017      ORCC #$01
                       0x34, 0xFF,             // 1019      PSHS PC,U,Y,X,DP,B,A,CC
                       0x7D, 0x30, 0x00,       // 101B back TST  $3000
                       0x26, 0x15,             // 101E      BNE  done
                       0x7C, 0x30, 0x00,       // 1020      INC  $3000
                       0x4F,                   // 1023      CLRA
                       0x5F,                   // 1024      CLRB
                       0x8E, 0x00, 0x00,       // 1025      LDX  #0
                       0x10, 0x8E, 0x00, 0x00, // 1028      LDY  #0
                       0xCE, 0x00, 0x00,       // 102C      LDU  #0
                       0x1F, 0x8B,             // 102F      TFR  A,DP
                       0x1C, 0x00,             // 1031      ANDCC #0
                       0x35, 0xFF,             // 1033      PULS PC,U,Y,X,DP,B,A,CC
                   });                         // 1035 done
    m.pc = 0x1000;
    m.cc = 0;
    m.run_until(0x1035);
    ASSERT_EQ(m.pc, 0x1035);
    const std::vector<uint8_t> stacked = {0x01, 0x12, 0x34, 0x22, 0x56, 0x78,
                                          0x9A, 0xBC, 0xDE, 0xF0, 0x10, 0x1B};
    EXPECT_EQ(std::vector<uint8_t>(m.memory + 0x01F4, m.memory + 0x0200), stacked);
    EXPECT_EQ(m.d, 0x1234);
    EXPECT_EQ(m.x, 0x5678);
    EXPECT_EQ(m.y, 0x9ABC);
    EXPECT_EQ(m.u, 0xDEF0);
    EXPECT_EQ(m.dp, 0x22);
    EXPECT_EQ(m.s, 0x0200);
    EXPECT_EQ(m.cc, C); // restored C, then TST of 1
    EXPECT_EQ(m.memory[0x3000], 1);
}

// The handler changes the stacked A and clobbers X; RTI brings back the
// stacked state and the program goes on after the SWI.
TEST(Program, SoftwareInterruptAndReturn) {
    Machine m;
    m.load(0x1000, {
                       0x10, 0xCE, 0x02, 0x00, // 1000 LDS  #$0200
                       0x86, 0x05,             // 1004 LDA  #$05
                       0xC6, 0x07,             // 1006 LDB  #$07
                       0x8E, 0x11, 0x11,       // 1008 LDX  #$1111
                       0x3F,                   // 100B SWI
                       0x4C,                   // 100C INCA
                       0x20, 0xFE,             // 100D BRA  *
                   });
    m.load(0x2000, {
                       0x6C, 0x61,       // 2000 INC  1,S   stacked A
                       0x8E, 0x22, 0x22, // 2002 LDX  #$2222
                       0x4F,             // 2005 CLRA
                       0x3B,             // 2006 RTI
                   });
    m.load(0xFFFA, {0x20, 0x00});
    m.pc = 0x1000;
    m.cc = 0;
    m.run_until(0x2006);
    EXPECT_EQ(m.cc & (E | F | I), E | F | I);
    m.run_until(0x100D);
    ASSERT_EQ(m.pc, 0x100D);
    EXPECT_EQ(m.a, 0x07);
    EXPECT_EQ(m.b, 0x07);
    EXPECT_EQ(m.x, 0x1111);
    EXPECT_EQ(m.s, 0x0200);
    EXPECT_EQ(m.cc, E); // the stacked CC (E set, I and F as before), then INCA
}

// A BCD line counter after a compare, the way a line-numbering filter
// counts: CMPA leaves H as the ANDCC left it (clear), so INCA; DAA counts
// 01 -> 02 instead of adding the $06 correction.
TEST(Program, DecimalCountAfterCompareKeepsHalfCarry) {
    Machine m;
    m.load(0x1000, {
                       0x1C, 0xD0, // 1000 ANDCC #$D0
                       0x86, 0x61, // 1002 LDA   #$61
                       0x81, 0x0D, // 1004 CMPA  #$0D
                       0x86, 0x01, // 1006 LDA   #$01
                       0x4C,       // 1008 INCA
                       0x19,       // 1009 DAA
                   });
    m.pc = 0x1000;
    m.run_until(0x100A);
    ASSERT_EQ(m.pc, 0x100A);
    EXPECT_EQ(m.a, 0x02);
    EXPECT_EQ(m.cc & (H | C), 0);
}

TEST(Program, SieveCountsThePrimesOfTheByteBenchmark) {
    Machine m;
    sieve::load(m.memory, 2);
    m.pc = sieve::origin;
    testing::internal::CaptureStderr();
    m.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\r\ninvalid transfer register : pc = [104b], ir = [001f]\r\n");
    EXPECT_EQ(m.pc, sieve::stop_address);
    EXPECT_EQ(m.u, sieve::primes);
    EXPECT_EQ(m.memory[0x2000], 1); // 3 is prime
    EXPECT_EQ(m.memory[0x2003], 0); // 9 is not
    EXPECT_EQ(m.memory[0x3FFD], 1); // 16381 is prime
    EXPECT_EQ(m.memory[0x3FFE], 0); // 16383 = 3 x 43 x 127
}

} // namespace
