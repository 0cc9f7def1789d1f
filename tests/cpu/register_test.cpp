// The register file: A and B as the two halves of D on any host, the state
// after construction and reset, and status doing nothing.
#include "tests/cpu/test_machine.h"

namespace {

TEST(Registers, AAndBAreTheHighAndLowBytesOfD) {
    Machine m;
    m.a = 0x12;
    m.b = 0x34;
    EXPECT_EQ(m.d, 0x1234);
    m.d = 0xABCD;
    EXPECT_EQ(m.a, 0xAB);
    EXPECT_EQ(m.b, 0xCD);
}

TEST(Registers, ConstructionLeavesRegistersZeroAndResets) {
    Machine m;
    EXPECT_EQ(m.d, 0);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.u, 0);
    EXPECT_EQ(m.s, 0);
    EXPECT_EQ(m.dp, 0);
    EXPECT_EQ(m.cc, 0x50);
    EXPECT_EQ(m.pc, 0x0000); // the word at $FFFE of the zero-filled image
    EXPECT_EQ(m.halted, 0);
}

TEST(Registers, ResetTakesPcFromTheVectorAndKeepsTheOthers) {
    Machine m;
    m.load(0xFFFE, {0xC3, 0x21});
    m.d = 0x1234;
    m.x = 0x2345;
    m.y = 0x3456;
    m.u = 0x4567;
    m.s = 0x5678;
    m.dp = 0x99;
    m.cc = 0xFF;
    m.ir = 0x10CE;
    m.reset();
    EXPECT_EQ(m.pc, 0xC321);
    EXPECT_EQ(m.dp, 0x00);
    EXPECT_EQ(m.cc, 0x50);
    EXPECT_EQ(m.d, 0x1234);
    EXPECT_EQ(m.x, 0x2345);
    EXPECT_EQ(m.y, 0x3456);
    EXPECT_EQ(m.u, 0x4567);
    EXPECT_EQ(m.s, 0x5678);
    EXPECT_EQ(m.ir, 0x10CE);
}

TEST(Registers, StatusChangesNothing) {
    Machine m;
    m.d = 0x1234;
    m.pc = 0x4321;
    m.cc = 0x0F;
    m.memory[0x100] = 0x55;
    m.status();
    EXPECT_EQ(m.d, 0x1234);
    EXPECT_EQ(m.pc, 0x4321);
    EXPECT_EQ(m.cc, 0x0F);
    EXPECT_EQ(m.memory[0x100], 0x55);
}

TEST(Registers, FlagNamesReadAndWriteSingleBits) {
    Machine m;
    m.cc = 0;
    m.set_flag(mc6809::Z, true);
    m.set_flag(mc6809::E, true);
    EXPECT_EQ(m.cc, 0x84);
    EXPECT_TRUE(m.flag(mc6809::Z));
    EXPECT_FALSE(m.flag(mc6809::C));
    m.set_flag(mc6809::Z, false);
    EXPECT_EQ(m.cc, 0x80);
}

} // namespace
