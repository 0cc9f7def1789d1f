// The pure flag cores, checked without a machine: the identities the
// instruction families rely on, over every operand pair.
#include <gtest/gtest.h>

#include "cpu/alu.h"

using namespace alu;

namespace {

// Compares the byte and word arithmetic, shift and decimal-adjust functions with plain int
// arithmetic, which is wide enough that no sum or difference here wraps. The reference functions
// work out the value and flags from int operands, and expect_flags holds a Sum against them,
// taking N and Z from Flags because Sum has just the value, carry and overflow. Byte operands are
// covered exhaustively, words by samples around the sign and carry boundaries. The tests share no
// state, so they can run in any order.
constexpr uint8_t E = Flags::E, F = Flags::F, I = Flags::I;

// Independent reference: signed and unsigned views of the operation.
struct Expected {
    uint8_t value;
    // For a subtraction c is the borrow out, not its complement.
    bool n, z, v, c;
};

// Operands must be 0 to 255. The same bytes are added twice, once unsigned for C and once as -128
// to 127 for V: 0x7F + 0x01 is 128 both ways, which sets V but not C.
Expected reference_add(int left, int right, int carry) {
    int unsigned_sum = left + right + carry;
    int signed_sum = static_cast<int8_t>(left) + static_cast<int8_t>(right) + carry;
    auto value = static_cast<uint8_t>(unsigned_sum);
    return {value, (value & 0x80) != 0, value == 0, signed_sum < -128 || signed_sum > 127,
            unsigned_sum > 0xFF};
}

// The borrow test stays in int so that right + borrow can reach 256: 0x00 - 0xFF - 1 gives the
// value 0x00 and still borrows.
Expected reference_sub(int left, int right, int borrow) {
    int signed_difference = static_cast<int8_t>(left) - static_cast<int8_t>(right) - borrow;
    auto value = static_cast<uint8_t>(left - right - borrow);
    return {value, (value & 0x80) != 0, value == 0,
            signed_difference < -128 || signed_difference > 127, left < right + borrow};
}

// The condition-code byte the core would show after an operation's flags.
uint8_t codes_after(uint8_t before, const Sum<uint8_t>& sum, uint8_t half = 0) {
    Flags flags;
    // The old flags go in first, so that the operation's own N, Z, V and C replace them; taken
    // last, they would undo the result.
    flags.take(before);
    flags.result8(sum.value);
    flags.overflow = sum.overflow;
    flags.carry = sum.carry;
    // Zero means that H is left as it was in before, not that H is cleared.
    if (half) flags.half_carries = half;
    return flags.byte(before);
}

void expect_flags(const Sum<uint8_t>& sum, const Expected& e) {
    Flags flags;
    flags.result8(sum.value);
    EXPECT_EQ(sum.value, e.value);
    EXPECT_EQ(flags.n(), e.n);
    EXPECT_EQ(flags.z(), e.z);
    EXPECT_EQ(sum.overflow, e.v);
    EXPECT_EQ(sum.carry, e.c);
}

TEST(Alu, Add8MatchesSignedAndUnsignedSumsForEveryPair) {
    for (int carry = 0; carry <= 1; carry++)
        for (int left = 0; left < 256; left++)
            for (int right = 0; right < 256; right++) {
                SCOPED_TRACE(testing::Message() << left << " + " << right << " + " << carry);
                auto l = static_cast<uint8_t>(left), r = static_cast<uint8_t>(right);
                auto sum = add8(l, r, carry);
                expect_flags(sum, reference_add(left, right, carry));
                Flags flags;
                // The carry in is not passed, since the sum already holds it: bit 4 of l ^ r ^ sum
                // is the carry into bit 4. For 0x0F + 0x00 + 1 that is bit 4 of 0x1F, so H is set.
                flags.half_carries = half_carries(l, r, sum.value);
                ASSERT_EQ(flags.h(), (left & 0x0F) + (right & 0x0F) + carry > 0x0F);
                // The EXPECT checks in expect_flags do not end the test, so without this one
                // broken case could be followed by thousands more reports.
                if (testing::Test::HasFailure()) return;
            }
}

TEST(Alu, Sub8MatchesSignedAndUnsignedDifferencesForEveryPair) {
    for (int borrow = 0; borrow <= 1; borrow++)
        for (int left = 0; left < 256; left++)
            for (int right = 0; right < 256; right++) {
                SCOPED_TRACE(testing::Message() << left << " - " << right << " - " << borrow);
                auto sum = sub8(static_cast<uint8_t>(left), static_cast<uint8_t>(right), borrow);
                expect_flags(sum, reference_sub(left, right, borrow));
                if (testing::Test::HasFailure()) return;
            }
}

// The constant-evaluated (portable) forms agree with the host's.
static_assert(add8(0x7F, 0x01, 0).overflow && !add8(0x7F, 0x01, 0).carry);
static_assert(add8(0xFF, 0x00, 1).carry && add8(0xFF, 0x00, 1).value == 0);
static_assert(sub8(0x00, 0x01, 0).carry && !sub8(0x00, 0x01, 0).overflow);
// Signed, this is -128 - 1 = -129, which does not fit and wraps to 0x7F; unsigned, 128 - 1 needs
// no borrow.
static_assert(sub8(0x80, 0x00, 1).overflow && sub8(0x80, 0x00, 1).value == 0x7F);
static_assert(sub16(0x8000, 0x0001).overflow && !sub16(0x8000, 0x0001).carry);
static_assert(add16(0xFFFF, 0x0001).carry && add16(0xFFFF, 0x0001).value == 0);

// ASL and ROL: the carry into bit 0, C the bit shifted out, V bit 7
// against bit 6 of the value.
TEST(Alu, ShiftLeftMovesEveryValueAndCarryIn) {
    for (int value = 0; value < 256; value++)
        for (int carry = 0; carry < 2; carry++) {
            SCOPED_TRACE(testing::Message() << value << " carry " << carry);
            auto shifted = shift_left(static_cast<uint8_t>(value), carry);
            ASSERT_EQ(shifted.value, ((value << 1) | carry) & 0xFF);
            ASSERT_EQ(shifted.carry, (value & 0x80) != 0);
            // V says that the shift changed the sign: 0x40 becomes 0x80, bits 7 and 6 differ, and
            // V is set.
            ASSERT_EQ(shifted.overflow, ((value >> 7) ^ (value >> 6)) & 1);
        }
}

TEST(Alu, Word16MatchesSignedAndUnsignedArithmetic) {
    const int samples[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x7FFE, 0x7FFF,
                           0x8000, 0x8001, 0xFFFE, 0xFFFF, 0x1234, 0xABCD};
    for (int left : samples)
        for (int right : samples) {
            SCOPED_TRACE(testing::Message() << left << " op " << right);
            auto sum = add16(static_cast<uint16_t>(left), static_cast<uint16_t>(right));
            int signed_sum = static_cast<int16_t>(left) + static_cast<int16_t>(right);
            EXPECT_EQ(sum.value, static_cast<uint16_t>(left + right));
            EXPECT_EQ(sum.carry, left + right > 0xFFFF);
            EXPECT_EQ(sum.overflow, signed_sum < -32768 || signed_sum > 32767);

            auto difference = sub16(static_cast<uint16_t>(left), static_cast<uint16_t>(right));
            int signed_difference = static_cast<int16_t>(left) - static_cast<int16_t>(right);
            EXPECT_EQ(difference.value, static_cast<uint16_t>(left - right));
            EXPECT_EQ(difference.carry, left < right);
            EXPECT_EQ(difference.overflow, signed_difference < -32768 || signed_difference > 32767);
        }
}

// The byte put together from the five kept apart, and back: every byte
// comes out as it went in, and N and Z of 16-bit results are those of the word.
TEST(Alu, FlagsMakeTheConditionCodeByteAndTakeItBack) {
    for (int cc = 0; cc < 256; cc++) {
        Flags flags;
        flags.take(static_cast<uint8_t>(cc));
        ASSERT_EQ(flags.byte(static_cast<uint8_t>(cc)), cc);
        ASSERT_EQ(flags.byte(0) & (E | F | I), 0) << cc;
    }
    Flags flags;
    flags.take(0);
    flags.result16(0x8000);
    EXPECT_EQ(flags.byte(0), N);
    // The low byte alone is zero here, so Z would wrongly be set if the test looked at 8 bits.
    flags.result16(0x0100);
    EXPECT_EQ(flags.byte(0), 0);
    flags.result16(0x0000);
    EXPECT_EQ(flags.byte(0), Z);
    flags.take(V | C);
    // A logic result clears V, sets N from bit 7 and leaves C alone.
    flags.logic8(0x80);
    EXPECT_EQ(flags.byte(0), N | C);
    EXPECT_EQ(codes_after(0xF0, add8(0x7F, 0x01, 0)), 0xF0 | N | V);
    EXPECT_EQ(codes_after(H, sub8(0x00, 0x01, 0)), H | N | C);
}

TEST(Alu, ShiftRightTakesCarryFromBitZero) {
    auto logical = shift_right(0x81, 0);
    EXPECT_EQ(logical.value, 0x40);
    EXPECT_TRUE(logical.carry);
    // The second argument is ORed in as the new bit 7; passing the old sign bit makes the shift
    // arithmetic.
    auto arithmetic = shift_right(0x80, 0x80);
    EXPECT_EQ(arithmetic.value, 0xC0);
    EXPECT_FALSE(arithmetic.carry);
    for (int value = 0; value < 256; value++)
        for (uint8_t top : {uint8_t{0}, uint8_t{0x80}}) {
            auto shifted = shift_right(static_cast<uint8_t>(value), top);
            ASSERT_EQ(shifted.value, value >> 1 | top);
            ASSERT_EQ(shifted.carry, (value & 1) != 0) << value << " top " << int{top};
        }
}

// DAA against decimal arithmetic: for every pair of BCD bytes, the binary
// sum with its H and C adjusts to the decimal sum modulo 100, with C the
// decimal carry.
TEST(Alu, DaaAdjustsEveryBcdSum) {
    for (int left = 0; left < 100; left++)
        for (int right = 0; right < 100; right++) {
            auto bcd = [](int n) { return static_cast<uint8_t>((n / 10) << 4 | (n % 10)); };
            auto sum = add8(bcd(left), bcd(right), 0);
            Flags flags;
            // H cannot be guessed from the sum: 09 + 09 gives 0x12, which looks like valid BCD,
            // and H alone tells daa to add 6 for 0x18.
            flags.half_carries = half_carries(bcd(left), bcd(right), sum.value);
            auto adjusted = daa(sum.value, flags.h(), sum.carry);
            int decimal = left + right;
            SCOPED_TRACE(testing::Message() << left << " + " << right);
            ASSERT_EQ(adjusted.value, bcd(decimal % 100));
            // The carry of the binary sum must survive: 99 + 99 leaves 0x32 with C, and adding
            // 0x66 gives 0x98 without a new carry.
            ASSERT_EQ(adjusted.carry, decimal >= 100);
        }
}

} // namespace
