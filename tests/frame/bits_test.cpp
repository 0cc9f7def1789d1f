/*
 * Checks the bit helpers on 8, 16 and 32-bit values, including the top bit of each width, then
 * sign extension and the short text forms of numbers and characters. The helpers are plain
 * functions that need no set-up.
 */
#include <gtest/gtest.h>

#include "frame/bits.h"

TEST(Bits, TestSetClearEachWidth) {
    EXPECT_EQ(btst(uint8_t{0x80}, 7), 1);
    EXPECT_EQ(btst(uint8_t{0x80}, 6), 0);
    EXPECT_EQ(btst(uint16_t{0x8000}, 15), 1);
    EXPECT_EQ(btst(uint32_t{0x80000000}, 31), 1);

    uint8_t byte = 0;
    bset(byte, 7);
    bset(byte, 0);
    EXPECT_EQ(byte, 0x81);
    bclr(byte, 7);
    EXPECT_EQ(byte, 0x01);

    uint16_t word = 0;
    bset(word, 15);
    EXPECT_EQ(word, 0x8000);
    bclr(word, 15);
    EXPECT_EQ(word, 0);

    uint32_t wide = 0;
    bset(wide, 31);
    EXPECT_EQ(wide, 0x80000000u);
    bclr(wide, 31);
    EXPECT_EQ(wide, 0u);
}

TEST(Bits, SignExtension) {
    // Bit 4 is the sign of a five-bit value: 0x10 is -16, which is 0xFFF0 in 16 bits.
    EXPECT_EQ(extend5(0x10), 0xFFF0);
    EXPECT_EQ(extend5(0x0F), 0x000F);
    EXPECT_EQ(extend8(0x80), 0xFF80);
    EXPECT_EQ(extend8(0x7F), 0x007F);
}

TEST(Text, HexBinaryAndCharacterForms) {
    EXPECT_STREQ(hexstr4(0), "0000");
    EXPECT_STREQ(hexstr4(0x00A0), "00a0");
    EXPECT_STREQ(hexstr2(255), "ff");
    EXPECT_STREQ(hexstr2(0x3F), "3f");
    EXPECT_STREQ(binstr(0x50), "01010000");
    EXPECT_STREQ(charstr(0x20), " ");
    EXPECT_STREQ(charstr(0x1F), ".");
    // Bit 7 is ignored: 0xE1 becomes 0x61, the letter a.
    EXPECT_STREQ(charstr(0xE1), "a");
    EXPECT_STREQ(charstr(0xC1), "A");
    EXPECT_STREQ(charstr(0xFF), ".");
    EXPECT_STREQ(charstr(0x7F), ".");
    EXPECT_EQ(hexdigit(0x1C), 'c');
}

TEST(Text, EachFormReusesItsBuffer) {
    const char* first = hexstr2(0x12);
    const char* second = hexstr2(0x34);
    // This compares the pointers, not the text: a result is valid only until the next call.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "34");
}
