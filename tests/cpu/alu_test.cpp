// The pure flag cores, checked without a machine: the identities the
// instruction families rely on, over every operand pair.
#include <gtest/gtest.h>

#include "cpu/alu.h"

using namespace alu;

namespace {

constexpr uint8_t ALL = H | N | Z | V | C;

// Independent reference: signed and unsigned views of the operation.
struct Expected {
    uint8_t value;
    bool n, z, v, c;
};

Expected reference_add(int left, int right, int carry) {
    int unsigned_sum = left + right + carry;
    int signed_sum = static_cast<int8_t>(left) + static_cast<int8_t>(right) + carry;
    auto value = static_cast<uint8_t>(unsigned_sum);
    return {value, (value & 0x80) != 0, value == 0, signed_sum < -128 || signed_sum > 127,
            unsigned_sum > 0xFF};
}

Expected reference_sub(int left, int right, int borrow) {
    int signed_difference = static_cast<int8_t>(left) - static_cast<int8_t>(right) - borrow;
    auto value = static_cast<uint8_t>(left - right - borrow);
    return {value, (value & 0x80) != 0, value == 0,
            signed_difference < -128 || signed_difference > 127, left < right + borrow};
}

void expect_flags(uint8_t cc, const Expected& e) {
    EXPECT_EQ((cc & N) != 0, e.n);
    EXPECT_EQ((cc & Z) != 0, e.z);
    EXPECT_EQ((cc & V) != 0, e.v);
    EXPECT_EQ((cc & C) != 0, e.c);
}

TEST(Alu, Add8MatchesSignedAndUnsignedSumsForEveryPair) {
    for (int carry = 0; carry <= 1; carry++)
        for (int left = 0; left < 256; left++)
            for (int right = 0; right < 256; right++) {
                SCOPED_TRACE(testing::Message() << left << " + " << right << " + " << carry);
                auto [value, cc] =
                    add8(0, static_cast<uint8_t>(left), static_cast<uint8_t>(right), carry, ALL);
                Expected e = reference_add(left, right, carry);
                ASSERT_EQ(value, e.value);
                expect_flags(cc, e);
                ASSERT_EQ((cc & H) != 0, (left & 0x0F) + (right & 0x0F) + carry > 0x0F);
            }
}

TEST(Alu, Sub8MatchesSignedAndUnsignedDifferencesForEveryPair) {
    for (int borrow = 0; borrow <= 1; borrow++)
        for (int left = 0; left < 256; left++)
            for (int right = 0; right < 256; right++) {
                SCOPED_TRACE(testing::Message() << left << " - " << right << " - " << borrow);
                auto [value, cc] =
                    sub8(0, static_cast<uint8_t>(left), static_cast<uint8_t>(right), borrow, ALL);
                Expected e = reference_sub(left, right, borrow);
                ASSERT_EQ(value, e.value);
                expect_flags(cc, e);
                // H is left as it was, set or clear.
                ASSERT_EQ(cc & H, 0);
                ASSERT_EQ(
                    sub8(H, static_cast<uint8_t>(left), static_cast<uint8_t>(right), borrow, ALL)
                            .cc &
                        H,
                    H);
            }
}

// ASL and ROL are the value added to itself (plus the carry), H kept.
TEST(Alu, ShiftLeftIsTheValueAddedToItself) {
    for (int value = 0; value < 256; value++)
        for (int carry = 0; carry < 2; carry++)
            for (uint8_t cc : {uint8_t{0}, uint8_t{0xFF}}) {
                SCOPED_TRACE(testing::Message()
                             << value << " carry " << carry << " cc " << int{cc});
                auto shifted = shift_left(cc, static_cast<uint8_t>(value), carry);
                auto doubled =
                    add8(cc, static_cast<uint8_t>(value), static_cast<uint8_t>(value), carry, NZVC);
                ASSERT_EQ(shifted.value, doubled.value);
                ASSERT_EQ(shifted.cc, doubled.cc);
            }
}

TEST(Alu, Word16MatchesSignedAndUnsignedArithmetic) {
    const int samples[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x7FFE, 0x7FFF,
                           0x8000, 0x8001, 0xFFFE, 0xFFFF, 0x1234, 0xABCD};
    for (int left : samples)
        for (int right : samples) {
            SCOPED_TRACE(testing::Message() << left << " op " << right);
            auto sum = add16(0, static_cast<uint16_t>(left), static_cast<uint16_t>(right));
            int signed_sum = static_cast<int16_t>(left) + static_cast<int16_t>(right);
            EXPECT_EQ(sum.value, static_cast<uint16_t>(left + right));
            EXPECT_EQ((sum.cc & C) != 0, left + right > 0xFFFF);
            EXPECT_EQ((sum.cc & V) != 0, signed_sum < -32768 || signed_sum > 32767);
            EXPECT_EQ((sum.cc & N) != 0, (sum.value & 0x8000) != 0);
            EXPECT_EQ((sum.cc & Z) != 0, sum.value == 0);

            auto difference = sub16(0, static_cast<uint16_t>(left), static_cast<uint16_t>(right));
            int signed_difference = static_cast<int16_t>(left) - static_cast<int16_t>(right);
            EXPECT_EQ(difference.value, static_cast<uint16_t>(left - right));
            EXPECT_EQ((difference.cc & C) != 0, left < right);
            EXPECT_EQ((difference.cc & V) != 0,
                      signed_difference < -32768 || signed_difference > 32767);
            EXPECT_EQ((difference.cc & N) != 0, (difference.value & 0x8000) != 0);
            EXPECT_EQ((difference.cc & Z) != 0, difference.value == 0);
        }
}

TEST(Alu, OnlyTheChangedBitsAreReplaced) {
    // N Z V C computed, E F H I kept whatever they are.
    EXPECT_EQ(add8(0xF0, 0x7F, 0x01, 0, N | Z | V | C).cc, 0xF0 | N | V);
    EXPECT_EQ(add8(0x0F, 0x01, 0x01, 0, N | Z | V).cc, 0x01);
    EXPECT_EQ(sub8(H, 0x00, 0x01, 0, N | Z | V | C).cc, H | N | C);
    EXPECT_EQ(condition_codes<8>(0xFF, Z, 0x01), 0xFF & ~Z);
    EXPECT_EQ(add16(H, 0x0000, 0x0000).cc, H | Z);
}

TEST(Alu, LogicClearsVAndKeepsC) {
    EXPECT_EQ(logic8(V | C, 0x80), N | C);
    EXPECT_EQ(logic8(N, 0x00), Z);
    EXPECT_EQ(logic16(V, 0x8000), N);
    EXPECT_EQ(logic16(0, 0x0100), 0);
}

TEST(Alu, ShiftRightTakesCarryFromBitZero) {
    auto logical = shift_right(V, 0x81, 0);
    EXPECT_EQ(logical.value, 0x40);
    EXPECT_EQ(logical.cc, V | C);
    auto arithmetic = shift_right(0, 0x80, 0x80);
    EXPECT_EQ(arithmetic.value, 0xC0);
    EXPECT_EQ(arithmetic.cc, N);
    // Every value and top bit: N and Z of the result, C bit 0, the rest kept.
    for (int value = 0; value < 256; value++)
        for (uint8_t top : {uint8_t{0}, uint8_t{0x80}})
            for (uint8_t cc : {uint8_t{0}, uint8_t{0xFF}}) {
                auto shifted = shift_right(cc, static_cast<uint8_t>(value), top);
                int r = value >> 1 | top;
                int flags = (r & 0x80 ? N : 0) | (r == 0 ? Z : 0) | (value & 1 ? C : 0);
                ASSERT_EQ(shifted.value, r);
                ASSERT_EQ(shifted.cc, (cc & ~(N | Z | C)) | flags) << value << " top " << int{top};
            }
}

// DAA against decimal arithmetic: for every pair of BCD bytes, the binary
// sum with its H and C adjusts to the decimal sum modulo 100, with C the
// decimal carry.
TEST(Alu, DaaAdjustsEveryBcdSum) {
    for (int left = 0; left < 100; left++)
        for (int right = 0; right < 100; right++) {
            auto bcd = [](int n) { return static_cast<uint8_t>((n / 10) << 4 | (n % 10)); };
            auto [sum, cc] = add8(0, bcd(left), bcd(right), 0, H | N | Z | V | C);
            auto adjusted = daa(cc, sum);
            int decimal = left + right;
            SCOPED_TRACE(testing::Message() << left << " + " << right);
            ASSERT_EQ(adjusted.value, bcd(decimal % 100));
            ASSERT_EQ((adjusted.cc & C) != 0, decimal >= 100);
            ASSERT_EQ((adjusted.cc & Z) != 0, decimal % 100 == 0);
            ASSERT_EQ((adjusted.cc & N) != 0, (adjusted.value & 0x80) != 0);
            ASSERT_EQ(adjusted.cc & (H | V), cc & (H | V));
        }
}

} // namespace
