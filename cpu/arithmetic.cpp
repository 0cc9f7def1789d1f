// Additions, subtractions and compares (8 and 16 bits), NEG, INC, DEC, and
// DAA, MUL, SEX, ABX. Each family is one core taking the register by
// reference; the flag rules live in the pure cores of alu.h.
#include "cpu/alu.h"
#include "cpu/mc6809.h"

void mc6809::add(uint8_t& r) {
    uint8_t operand = read_operand();
    auto [value, flags] = alu::add8(cc, r, operand, 0, alu::HNZVC);
    r = value;
    cc = flags;
}

void mc6809::add_with_carry(uint8_t& r) {
    uint8_t operand = read_operand();
    auto [value, flags] = alu::add8(cc, r, operand, cc & C, alu::HNZVC);
    r = value;
    cc = flags;
}

void mc6809::subtract(uint8_t& r) {
    uint8_t operand = read_operand();
    auto [value, flags] = alu::sub8(cc, r, operand, 0, alu::NZVC);
    r = value;
    cc = flags;
}

void mc6809::subtract_with_carry(uint8_t& r) {
    uint8_t operand = read_operand();
    auto [value, flags] = alu::sub8(cc, r, operand, cc & C, alu::NZVC);
    r = value;
    cc = flags;
}

// The register is read after the operand, so an auto-increment of it counts.
void mc6809::compare(const uint8_t& r) {
    uint8_t operand = read_operand();
    cc = alu::sub8(cc, r, operand, 0, alu::NZVC).cc;
}

void mc6809::negate(uint8_t& r) {
    auto [value, flags] = alu::sub8(cc, 0, r, 0, alu::NZVC);
    r = value;
    cc = flags;
}

void mc6809::increment(uint8_t& r) {
    auto [value, flags] = alu::add8(cc, r, 1, 0, alu::NZV);
    r = value;
    cc = flags;
}

void mc6809::decrement(uint8_t& r) {
    auto [value, flags] = alu::sub8(cc, r, 1, 0, alu::NZV);
    r = value;
    cc = flags;
}

void mc6809::add_word(uint16_t& r) {
    uint16_t operand = read_word_operand();
    auto [value, flags] = alu::add16(cc, r, operand);
    r = value;
    cc = flags;
}

void mc6809::subtract_word(uint16_t& r) {
    uint16_t operand = read_word_operand();
    auto [value, flags] = alu::sub16(cc, r, operand);
    r = value;
    cc = flags;
}

void mc6809::compare_word(const uint16_t& r) {
    uint16_t operand = read_word_operand();
    cc = alu::sub16(cc, r, operand).cc;
}

void mc6809::adda() {
    add(a);
}
void mc6809::addb() {
    add(b);
}
void mc6809::adca() {
    add_with_carry(a);
}
void mc6809::adcb() {
    add_with_carry(b);
}
void mc6809::suba() {
    subtract(a);
}
void mc6809::subb() {
    subtract(b);
}
void mc6809::sbca() {
    subtract_with_carry(a);
}
void mc6809::sbcb() {
    subtract_with_carry(b);
}
void mc6809::cmpa() {
    compare(a);
}
void mc6809::cmpb() {
    compare(b);
}
void mc6809::nega() {
    negate(a);
}
void mc6809::negb() {
    negate(b);
}
void mc6809::neg() {
    modify_memory<&mc6809::negate>();
}
void mc6809::inca() {
    increment(a);
}
void mc6809::incb() {
    increment(b);
}
void mc6809::inc() {
    modify_memory<&mc6809::increment>();
}
void mc6809::deca() {
    decrement(a);
}
void mc6809::decb() {
    decrement(b);
}
void mc6809::dec() {
    modify_memory<&mc6809::decrement>();
}

void mc6809::addd() {
    add_word(d);
}
void mc6809::subd() {
    subtract_word(d);
}
void mc6809::cmpd() {
    compare_word(d);
}
void mc6809::cmpx() {
    compare_word(x);
}
void mc6809::cmpy() {
    compare_word(y);
}
void mc6809::cmpu() {
    compare_word(u);
}
void mc6809::cmps() {
    compare_word(s);
}

void mc6809::daa() {
    auto [value, flags] = alu::daa(cc, a);
    a = value;
    cc = flags;
}

void mc6809::mul() {
    d = static_cast<uint16_t>(a * b);
    cc = alu::condition_codes<16>(cc, Z | C, d, false, b & 0x80);
}

void mc6809::sex() {
    a = (b & 0x80) ? 0xFF : 0x00;
    cc = alu::condition_codes<16>(cc, N | Z, d);
}

void mc6809::abx() {
    x = static_cast<uint16_t>(x + b);
}
