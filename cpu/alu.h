// Pure arithmetic cores of the 6809: operands and the old condition codes
// in, the result and the new condition codes out, so they can be checked
// without a machine. The flag rules are the datasheet's. H after SUB, SBC
// and CMP is undefined on the chip; here all three leave it unchanged, as
// programs expect: INCA; DAA after a CMP must act on the H from before it.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "cpu/mc6809.h"

namespace alu {

template <class T> struct Result {
    T value;
    uint8_t cc;
};

constexpr uint8_t H = mc6809::H, N = mc6809::N, Z = mc6809::Z, V = mc6809::V, C = mc6809::C;

// The sets of flags the families change.
constexpr uint8_t HNZVC = H | N | Z | V | C;
constexpr uint8_t NZVC = N | Z | V | C;
constexpr uint8_t NZV = N | Z | V;

// N and Z of every 8-bit result, looked up: one load in place of a test,
// a set and the shifts that move both bits into place.
constexpr std::array<uint8_t, 256> negative_zero = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned result = 0; result < 256; result++)
        table[result] = static_cast<uint8_t>(((result & 0x80) ? N : 0) | (result == 0 ? Z : 0));
    return table;
}();

template <int Width> constexpr unsigned negative_zero_of(unsigned result) {
    constexpr unsigned mask = (1u << Width) - 1;
    if constexpr (Width == 8) return negative_zero[result & mask];
    return ((result >> (Width - 4)) & N) | ((result & mask) == 0 ? Z : 0);
}

// The one place where condition codes are assembled: N and Z come from the
// Width-bit result, V, C and H are given; only the bits in `changed` are
// replaced, every other bit of cc is kept.
template <int Width>
constexpr uint8_t condition_codes(uint8_t cc, uint8_t changed, unsigned result,
                                  bool overflow = false, bool carry = false, bool half = false) {
    unsigned bits =
        negative_zero_of<Width>(result) | (overflow ? V : 0) | (carry ? C : 0) | (half ? H : 0);
    return static_cast<uint8_t>((cc & ~changed) | (bits & changed));
}

// The flags of an addition or subtraction t = left +/- right (+/- carry),
// t taken in full precision, moved into place with shifts and masks only:
// N is the top bit of the result, V the carry into the top bit against the
// carry out of it, C bit Width of t (a borrow makes t negative, so it is
// set then too), H the carry into bit 4 (left ^ right ^ t, bit 4).
template <int Width>
constexpr uint8_t arithmetic_codes(uint8_t cc, uint8_t changed, int t, int left, int right) {
    constexpr unsigned mask = (1u << Width) - 1;
    auto full = static_cast<unsigned>(t);
    unsigned result = full & mask;
    auto carries = static_cast<unsigned>(left ^ right ^ t);
    unsigned bits = negative_zero_of<Width>(result) |
                    (((carries ^ static_cast<unsigned>(t >> 1)) >> (Width - 2)) & V) |
                    ((full >> Width) & C) | ((carries << 1) & H);
    return static_cast<uint8_t>((cc & ~changed) | (bits & changed));
}

#if defined(__x86_64__)
// The host's own flags of the same operation, where it has them: its sign,
// zero, auxiliary (carry out of bit 3) and carry flags, as LAHF leaves them
// in a byte (bits 7, 6, 4 and 0), are moved into place by a table; its
// overflow comes by SETO. Fewer steps than working them out.
// The table, with H (for the 8-bit forms) and without (the 16-bit ones).
template <bool Half>
constexpr std::array<uint8_t, 256> host_flags = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned flags = 0; flags < 256; flags++)
        table[flags] =
            static_cast<uint8_t>(((flags & 0x80) ? N : 0) | ((flags & 0x40) ? Z : 0) |
                                 ((Half && (flags & 0x10)) ? H : 0) | ((flags & 0x01) ? C : 0));
    return table;
}();

// AH as LAHF left it, AL the overflow (0 or 1): the flags in place.
template <bool Half> inline unsigned host_codes(uint16_t flags) {
    return host_flags<Half>[static_cast<uint8_t>(flags >> 8)] | ((flags & 1u) << 1);
}

template <bool Subtract>
inline Result<uint16_t> host_word(uint8_t cc, uint16_t left, uint16_t right) {
    uint16_t result = left;
    uint16_t flags;
    if constexpr (Subtract)
        asm("subw %[right], %[result]\n\tlahf\n\tseto %%al"
            : [result] "+r"(result), "=a"(flags)
            : [right] "r"(right)
            : "cc");
    else
        asm("addw %[right], %[result]\n\tlahf\n\tseto %%al"
            : [result] "+r"(result), "=a"(flags)
            : [right] "r"(right)
            : "cc");
    return {result, static_cast<uint8_t>((cc & ~NZVC) | host_codes<false>(flags))};
}

// left +/- right +/- carry (0 or 1): the carry goes into the host's carry
// flag first (BT), so ADC and SBC take it in as the 6809 does.
template <bool Subtract>
inline Result<uint8_t> host_byte(uint8_t cc, uint8_t left, uint8_t right, int carry,
                                 uint8_t changed) {
    uint8_t result = left;
    uint16_t flags;
    if constexpr (Subtract)
        asm("btl $0, %k[carry]\n\tsbbb %[right], %[result]\n\tlahf\n\tseto %%al"
            : [result] "+q"(result), "=a"(flags)
            : [right] "q"(right), [carry] "r"(carry)
            : "cc");
    else
        asm("btl $0, %k[carry]\n\tadcb %[right], %[result]\n\tlahf\n\tseto %%al"
            : [result] "+q"(result), "=a"(flags)
            : [right] "q"(right), [carry] "r"(carry)
            : "cc");
    return {result, static_cast<uint8_t>((cc & ~changed) | (host_codes<true>(flags) & changed))};
}
#endif

// left + right + carry. V is the carry into the sign bit against the carry
// out of it; H is the carry out of bit 3.
constexpr Result<uint8_t> add8(uint8_t cc, uint8_t left, uint8_t right, int carry,
                               uint8_t changed) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) return host_byte<false>(cc, left, right, carry, changed);
#endif
    int t = left + right + carry;
    return {static_cast<uint8_t>(t), arithmetic_codes<8>(cc, changed, t, left, right)};
}

// left - right - borrow. t goes negative on a borrow, so bit 8 of t is the
// borrow and the arithmetic shift keeps the V formula of the addition.
// H is never computed: every subtraction leaves it as it was.
constexpr Result<uint8_t> sub8(uint8_t cc, uint8_t left, uint8_t right, int borrow,
                               uint8_t changed) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated())
        return host_byte<true>(cc, left, right, borrow, changed & ~H);
#endif
    int t = left - right - borrow;
    return {static_cast<uint8_t>(t), arithmetic_codes<8>(cc, changed & ~H, t, left, right)};
}

// The 16-bit forms take C and V from the host's own carry and overflow
// (one host operation each), which costs fewer steps than working them out.
template <class T> constexpr uint8_t word_codes(uint8_t cc, T result, bool overflow, bool carry) {
    unsigned bits = negative_zero_of<16>(result) | (overflow ? V : 0) | carry;
    return static_cast<uint8_t>((cc & ~NZVC) | bits);
}

constexpr Result<uint16_t> add16(uint8_t cc, uint16_t left, uint16_t right) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) return host_word<false>(cc, left, right);
#endif
    uint16_t result = 0;
    int16_t signed_result = 0;
    bool carry = __builtin_add_overflow(left, right, &result);
    bool overflow = __builtin_add_overflow(static_cast<int16_t>(left), static_cast<int16_t>(right),
                                           &signed_result);
    return {result, word_codes(cc, result, overflow, carry)};
}

constexpr Result<uint16_t> sub16(uint8_t cc, uint16_t left, uint16_t right) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) return host_word<true>(cc, left, right);
#endif
    uint16_t result = 0;
    int16_t signed_result = 0;
    bool borrow = __builtin_sub_overflow(left, right, &result);
    bool overflow = __builtin_sub_overflow(static_cast<int16_t>(left), static_cast<int16_t>(right),
                                           &signed_result);
    return {result, word_codes(cc, result, overflow, borrow)};
}

// N and Z from the result, V cleared: loads, stores, logic and TST.
constexpr uint8_t logic8(uint8_t cc, uint8_t r) {
    return condition_codes<8>(cc, N | Z | V, r);
}
constexpr uint8_t logic16(uint8_t cc, uint16_t r) {
    return condition_codes<16>(cc, N | Z | V, r);
}

// Left shifts and rotates (ASL, ROL): the carry goes into bit 0, C is the
// bit shifted out and V bit 7 against bit 6 of the value, as an addition of
// the value to itself would give them; H is kept. The four flags of every
// value and carry are looked up: one load in place of the bit work.
constexpr uint8_t shift_left_bits(unsigned value, unsigned carry) {
    auto r = static_cast<uint8_t>(value << 1 | carry);
    return static_cast<uint8_t>(negative_zero[r] | (((value ^ r) >> 6) & V) | (value >> 7));
}
constexpr std::array<uint8_t, 512> shift_left_codes = [] {
    std::array<uint8_t, 512> table{};
    for (unsigned index = 0; index < 512; index++)
        table[index] = shift_left_bits(index & 0xFF, index >> 8);
    return table;
}();

constexpr Result<uint8_t> shift_left(uint8_t cc, uint8_t value, int carry) {
    auto r = static_cast<uint8_t>(value << 1 | carry);
    return {r, static_cast<uint8_t>((cc & ~NZVC) | shift_left_codes[carry << 8 | value])};
}

// Right shifts: C is the bit shifted out; N and Z from the result; V kept.
// Looked up by value and by the bit that comes in at the top.
constexpr std::array<uint8_t, 512> shift_right_codes = [] {
    std::array<uint8_t, 512> table{};
    for (unsigned index = 0; index < 512; index++) {
        unsigned value = index & 0xFF;
        auto r = static_cast<uint8_t>((value >> 1) | ((index >> 1) & 0x80));
        table[index] = static_cast<uint8_t>(negative_zero[r] | (value & C));
    }
    return table;
}();

constexpr Result<uint8_t> shift_right(uint8_t cc, uint8_t value, uint8_t top_bit) {
    auto r = static_cast<uint8_t>((value >> 1) | top_bit);
    unsigned index = (top_bit ? 0x100u : 0u) | value;
    return {r, static_cast<uint8_t>((cc & ~(N | Z | C)) | shift_right_codes[index])};
}

// Sign extension of the 5-bit indexed offset and of 8-bit offsets, inline
// here because the core uses them on every indexed access and branch.
constexpr uint16_t extend5(uint8_t value) {
    return static_cast<uint16_t>((value & 0x0F) - (value & 0x10));
}
constexpr uint16_t extend8(uint8_t value) {
    return static_cast<uint16_t>(static_cast<int8_t>(value));
}

// Decimal adjust of A after a BCD addition, from its H and C.
constexpr Result<uint8_t> daa(uint8_t cc, uint8_t a) {
    int low = a & 0x0F;
    int high = a >> 4;
    int correction = 0;
    if ((cc & H) || low > 9) correction |= 0x06;
    if ((cc & C) || high > 9 || (high > 8 && low > 9)) correction |= 0x60;
    auto r = static_cast<uint8_t>(a + correction);
    return {r, condition_codes<8>(cc, N | Z | C, r, false, correction & 0x60)};
}

} // namespace alu
