// Pure arithmetic cores of the 6809: operands in, the result and the flags
// it makes out, so they can be checked without a machine; the core stores
// them apart (cpu/flags.h). The flag rules are the datasheet's. H after
// SUB, SBC and CMP is undefined on the chip; here all three leave it
// unchanged, as programs expect: INCA; DAA after a CMP must act on the H
// from before it.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "cpu/flags.h"

namespace alu {

constexpr uint8_t H = Flags::H, N = Flags::N, Z = Flags::Z, V = Flags::V, C = Flags::C;

// A result with the carry (a borrow for subtractions) out of its top bit
// and its signed overflow.
template <class T> struct Sum {
    T value;
    bool carry;
    bool overflow;
};

#if defined(__x86_64__)
// The host's own carry and overflow of the same operation, where it has
// them: one host instruction in place of working them out. A carry in goes
// into the host's carry flag first (BT); a carry known to be 0 takes none.
template <bool Subtract, class T> inline Sum<T> host_sum(T left, T right, int carry) {
    T result = left;
    bool carry_out, overflow;
    if (__builtin_constant_p(carry) && carry == 0) {
        if constexpr (Subtract)
            asm("sub %[right], %[result]"
                : [result] "+r"(result), "=@ccc"(carry_out), "=@cco"(overflow)
                : [right] "r"(right));
        else
            asm("add %[right], %[result]"
                : [result] "+r"(result), "=@ccc"(carry_out), "=@cco"(overflow)
                : [right] "r"(right));
    } else {
        if constexpr (Subtract)
            asm("btl $0, %k[carry]\n\tsbb %[right], %[result]"
                : [result] "+r"(result), "=@ccc"(carry_out), "=@cco"(overflow)
                : [right] "r"(right), [carry] "r"(carry));
        else
            asm("btl $0, %k[carry]\n\tadc %[right], %[result]"
                : [result] "+r"(result), "=@ccc"(carry_out), "=@cco"(overflow)
                : [right] "r"(right), [carry] "r"(carry));
    }
    return {result, carry_out, overflow};
}
#endif

// left + right + carry (0 or 1) of Width bits, t taken in full precision:
// C is bit Width of t, V the sign of the result against the signs of two
// operands of one sign. The subtraction's t goes negative on a borrow, so
// bit Width of t is the borrow there too.
template <class T> constexpr Sum<T> add(T left, T right, int carry) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) return host_sum<false>(left, right, carry);
#endif
    constexpr int width = 8 * sizeof(T);
    int t = left + right + carry;
    return {static_cast<T>(t), ((t >> width) & 1) != 0,
            (((~(left ^ right) & (left ^ t)) >> (width - 1)) & 1) != 0};
}

template <class T> constexpr Sum<T> subtract(T left, T right, int borrow) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) return host_sum<true>(left, right, borrow);
#endif
    constexpr int width = 8 * sizeof(T);
    int t = left - right - borrow;
    return {static_cast<T>(t), ((t >> width) & 1) != 0,
            ((((left ^ right) & (left ^ t)) >> (width - 1)) & 1) != 0};
}

constexpr Sum<uint8_t> add8(uint8_t left, uint8_t right, int carry) {
    return add<uint8_t>(left, right, carry);
}
constexpr Sum<uint8_t> sub8(uint8_t left, uint8_t right, int borrow) {
    return subtract<uint8_t>(left, right, borrow);
}
constexpr Sum<uint16_t> add16(uint16_t left, uint16_t right) {
    return add<uint16_t>(left, right, 0);
}
constexpr Sum<uint16_t> sub16(uint16_t left, uint16_t right) {
    return subtract<uint16_t>(left, right, 0);
}

// The carries into each bit of an addition: bit 4 is H, the carry out of bit 3.
constexpr uint8_t half_carries(uint8_t left, uint8_t right, uint8_t result) {
    return static_cast<uint8_t>(left ^ right ^ result);
}

// Left shifts and rotates (ASL, ROL): the carry goes into bit 0, C is the
// bit shifted out and V bit 7 against bit 6 of the value; they are the
// addition of the value to itself (with the carry), so they are done as one.
constexpr Sum<uint8_t> shift_left(uint8_t value, int carry) {
    return add8(value, value, carry);
}

// Right shifts: C is the bit shifted out; top_bit comes in at the top. V
// is not theirs to change (overflow is always false here).
constexpr Sum<uint8_t> shift_right(uint8_t value, uint8_t top_bit) {
    return {static_cast<uint8_t>((value >> 1) | top_bit), (value & 1) != 0, false};
}

// Sign extension of the 5-bit indexed offset and of 8-bit offsets, inline
// here because the core uses them on every indexed access and branch.
constexpr uint16_t extend5(uint8_t value) {
    return static_cast<uint16_t>((value & 0x0F) - (value & 0x10));
}
constexpr uint16_t extend8(uint8_t value) {
    return static_cast<uint16_t>(static_cast<int8_t>(value));
}

// The indexed forms that add a constant to the register, the 5-bit offsets
// and ,R, with that constant; every other form is marked.
constexpr int8_t not_a_constant = -128;
constexpr std::array<int8_t, 256> constant_offsets = [] {
    std::array<int8_t, 256> table{};
    for (int postbyte = 0; postbyte < 256; postbyte++)
        table[postbyte] = !(postbyte & 0x80)          ? static_cast<int8_t>(extend5(postbyte))
                          : (postbyte & 0x9F) == 0x84 ? int8_t{0}
                                                      : not_a_constant;
    return table;
}();

// Decimal adjust of A after a BCD addition, from its H and C; the carry
// out is C after it (overflow is not computed).
constexpr Sum<uint8_t> daa(uint8_t a, bool half, bool carry) {
    int low = a & 0x0F;
    int high = a >> 4;
    int correction = 0;
    if (half || low > 9) correction |= 0x06;
    if (carry || high > 9 || (high > 8 && low > 9)) correction |= 0x60;
    return {static_cast<uint8_t>(a + correction), (correction & 0x60) != 0, false};
}

} // namespace alu
