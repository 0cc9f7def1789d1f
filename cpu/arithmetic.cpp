// Additions, subtractions and compares (8 and 16 bits), NEG, INC, DEC, and
// DAA, MUL, SEX, ABX. Each family is one core taking the register by
// reference; the flag rules live in the pure cores of alu.h, the flags in
// cpu/flags.h.
#include "cpu/alu.h"
#include "cpu/core_inline.h"
#include "cpu/mc6809.h"

CORE_INLINE void mc6809::add(uint8_t& r) {
    uint8_t operand = read_operand();
    auto sum = alu::add8(r, operand, 0);
    // Taken before r is overwritten, since the XOR needs the old value: 0x0F + 0x01 = 0x10 gives
    // 0x1E, whose set bit 4 is H.
    flags.half_carries = alu::half_carries(r, operand, sum.value);
    r = arithmetic(sum);
}

CORE_INLINE void mc6809::add_with_carry(uint8_t& r) {
    uint8_t operand = read_operand();
    auto sum = alu::add8(r, operand, flags.carry);
    flags.half_carries = alu::half_carries(r, operand, sum.value);
    r = arithmetic(sum);
}

CORE_INLINE void mc6809::subtract(uint8_t& r) {
    r = arithmetic(alu::sub8(r, read_operand(), 0));
}

// C comes in as a borrow, so it continues a SUBB into the high byte: for 0x1000 - 0x0001, B
// becomes 0xFF with C set, then A is 0x10 - 0 - 1 = 0x0F.
CORE_INLINE void mc6809::subtract_with_carry(uint8_t& r) {
    uint8_t operand = read_operand();
    r = arithmetic(alu::sub8(r, operand, flags.carry));
}

// The register is read after the operand, so an auto-increment of it counts.
CORE_INLINE void mc6809::compare(const uint8_t& r) {
    uint8_t operand = read_operand();
    arithmetic(alu::sub8(r, operand, 0));
}

// Subtracting from 0 sets C for every value but 0; 0x80 stays 0x80 and sets V.
CORE_INLINE void mc6809::negate(uint8_t& r) {
    r = arithmetic(alu::sub8(0, r, 0));
}

// INC and DEC leave C as it was.
CORE_INLINE void mc6809::increment(uint8_t& r) {
    // 0x7F becomes 0x80 with V set; 0xFF wraps to 0 and its carry is dropped.
    auto sum = alu::add8(r, 1, 0);
    flags.result8(sum.value);
    flags.overflow = sum.overflow;
    r = sum.value;
}

CORE_INLINE void mc6809::decrement(uint8_t& r) {
    auto sum = alu::sub8(r, 1, 0);
    flags.result8(sum.value);
    flags.overflow = sum.overflow;
    r = sum.value;
}

CORE_INLINE void mc6809::add_word(uint16_t& r) {
    r = arithmetic(alu::add16(r, read_word_operand()));
}

CORE_INLINE void mc6809::subtract_word(uint16_t& r) {
    r = arithmetic(alu::sub16(r, read_word_operand()));
}

CORE_INLINE void mc6809::compare_word(const uint16_t& r) {
    // The operand comes first because r may be its index register: CMPX ,X++ with X = 0x1000
    // compares 0x1002 with the word at 0x1000.
    uint16_t operand = read_word_operand();
    arithmetic(alu::sub16(r, operand));
}

CORE_INLINE void mc6809::adda() {
    add(a);
}
CORE_INLINE void mc6809::addb() {
    add(b);
}
CORE_INLINE void mc6809::adca() {
    add_with_carry(a);
}
CORE_INLINE void mc6809::adcb() {
    add_with_carry(b);
}
CORE_INLINE void mc6809::suba() {
    subtract(a);
}
CORE_INLINE void mc6809::subb() {
    subtract(b);
}
CORE_INLINE void mc6809::sbca() {
    subtract_with_carry(a);
}
CORE_INLINE void mc6809::sbcb() {
    subtract_with_carry(b);
}
CORE_INLINE void mc6809::cmpa() {
    compare(a);
}
CORE_INLINE void mc6809::cmpb() {
    compare(b);
}
CORE_INLINE void mc6809::nega() {
    negate(a);
}
CORE_INLINE void mc6809::negb() {
    negate(b);
}
// The register core runs on a memory byte, so NEG sets flags exactly as NEGA does.
CORE_INLINE void mc6809::neg() {
    modify_memory<&mc6809::negate>();
}
CORE_INLINE void mc6809::inca() {
    increment(a);
}
CORE_INLINE void mc6809::incb() {
    increment(b);
}
CORE_INLINE void mc6809::inc() {
    modify_memory<&mc6809::increment>();
}
CORE_INLINE void mc6809::deca() {
    decrement(a);
}
CORE_INLINE void mc6809::decb() {
    decrement(b);
}
CORE_INLINE void mc6809::dec() {
    modify_memory<&mc6809::decrement>();
}

CORE_INLINE void mc6809::addd() {
    add_word(d);
}
CORE_INLINE void mc6809::subd() {
    subtract_word(d);
}
CORE_INLINE void mc6809::cmpd() {
    compare_word(d);
}
CORE_INLINE void mc6809::cmpx() {
    compare_word(x);
}
CORE_INLINE void mc6809::cmpy() {
    compare_word(y);
}
CORE_INLINE void mc6809::cmpu() {
    compare_word(u);
}
CORE_INLINE void mc6809::cmps() {
    compare_word(s);
}

// V is left as it was.
CORE_INLINE void mc6809::daa() {
    // H and C must be read before the flags are stored below. After 0x19 + 0x28 = 0x41 with H set,
    // A becomes 0x47; a carry already set stays set.
    auto adjusted = alu::daa(a, flags.h(), flags.c());
    a = adjusted.value;
    flags.result8(a);
    flags.carry = adjusted.carry;
}

CORE_INLINE void mc6809::mul() {
    // A and B are the halves of D, so from here B is the product's low byte and C its bit 7: 0x10
    // * 0x18 = 0x0180 sets C, and ADCA #0 then rounds A to 2.
    d = static_cast<uint16_t>(a * b);
    flags.zero_of(d);
    flags.carry = b >> 7;
}

CORE_INLINE void mc6809::sex() {
    a = (b & 0x80) ? 0xFF : 0x00;
    // D already includes the new A here, so N and Z describe the full word.
    flags.result16(d);
}

// B is added unsigned, 0xFF as 255, unlike the sign-extended B,X offset; no flag changes.
CORE_INLINE void mc6809::abx() {
    x = static_cast<uint16_t>(x + b);
}
