// AND, BIT, EOR, OR, COM, CLR, TST, the shifts and rotates, and the
// condition-code instructions ANDCC and ORCC.
#include "cpu/alu.h"
#include "cpu/mc6809.h"

void mc6809::and_with(uint8_t& r) {
    r &= read_operand();
    flags.logic8(r);
}

void mc6809::bit_test(const uint8_t& r) {
    uint8_t operand = read_operand();
    flags.logic8(r & operand);
}

void mc6809::exclusive_or(uint8_t& r) {
    r ^= read_operand();
    flags.logic8(r);
}

void mc6809::or_with(uint8_t& r) {
    r |= read_operand();
    flags.logic8(r);
}

void mc6809::complement(uint8_t& r) {
    r = static_cast<uint8_t>(~r);
    flags.logic8(r);
    flags.carry = 1;
}

void mc6809::clear(uint8_t& r) {
    r = 0;
    flags.logic8(r);
    flags.carry = 0;
}

void mc6809::test(uint8_t r) {
    flags.logic8(r);
}

// ASL is the addition of the value to itself, ROL the same with the carry
// in: V and C come out of the addition's rules; H is not affected.
void mc6809::shift_left(uint8_t& r) {
    r = arithmetic(alu::shift_left(r, 0));
}

void mc6809::rotate_left(uint8_t& r) {
    r = arithmetic(alu::shift_left(r, flags.carry));
}

// The right shifts leave V as it was.
void mc6809::shift_right_arithmetic(uint8_t& r) {
    r = shifted_right(alu::shift_right(r, r & 0x80));
}

void mc6809::shift_right_logical(uint8_t& r) {
    r = shifted_right(alu::shift_right(r, 0));
}

void mc6809::rotate_right(uint8_t& r) {
    r = shifted_right(alu::shift_right(r, static_cast<uint8_t>(flags.carry << 7)));
}

void mc6809::anda() {
    and_with(a);
}
void mc6809::andb() {
    and_with(b);
}
void mc6809::bita() {
    bit_test(a);
}
void mc6809::bitb() {
    bit_test(b);
}
void mc6809::eora() {
    exclusive_or(a);
}
void mc6809::eorb() {
    exclusive_or(b);
}
void mc6809::ora() {
    or_with(a);
}
void mc6809::orb() {
    or_with(b);
}
void mc6809::coma() {
    complement(a);
}
void mc6809::comb() {
    complement(b);
}
void mc6809::com() {
    modify_memory<&mc6809::complement>();
}
void mc6809::clra() {
    clear(a);
}
void mc6809::clrb() {
    clear(b);
}
void mc6809::clr() {
    modify_memory<&mc6809::clear>();
} // reads the byte before writing 0
void mc6809::tsta() {
    test(a);
}
void mc6809::tstb() {
    test(b);
}
void mc6809::tst() {
    test(read_operand());
}
void mc6809::asla() {
    shift_left(a);
}
void mc6809::aslb() {
    shift_left(b);
}
void mc6809::asl() {
    modify_memory<&mc6809::shift_left>();
}
void mc6809::asra() {
    shift_right_arithmetic(a);
}
void mc6809::asrb() {
    shift_right_arithmetic(b);
}
void mc6809::asr() {
    modify_memory<&mc6809::shift_right_arithmetic>();
}
void mc6809::lsra() {
    shift_right_logical(a);
}
void mc6809::lsrb() {
    shift_right_logical(b);
}
void mc6809::lsr() {
    modify_memory<&mc6809::shift_right_logical>();
}
void mc6809::rola() {
    rotate_left(a);
}
void mc6809::rolb() {
    rotate_left(b);
}
void mc6809::rol() {
    modify_memory<&mc6809::rotate_left>();
}
void mc6809::rora() {
    rotate_right(a);
}
void mc6809::rorb() {
    rotate_right(b);
}
void mc6809::ror() {
    modify_memory<&mc6809::rotate_right>();
}

// Undocumented $02: the carry at the start of the instruction picks the operation.
void mc6809::neg_or_com() {
    if (flags.c())
        com();
    else
        neg();
}

void mc6809::andcc() {
    set_condition_codes(condition_codes() & fetch());
}
void mc6809::orcc() {
    set_condition_codes(condition_codes() | read_operand());
}
