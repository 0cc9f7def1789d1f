// AND, BIT, EOR, OR, COM, CLR, TST, the shifts and rotates, and the
// condition-code instructions ANDCC and ORCC.
#include "cpu/alu.h"
#include "cpu/core_inline.h"
#include "cpu/mc6809.h"

CORE_INLINE void mc6809::and_with(uint8_t& r) {
    r &= read_operand();
    flags.logic8(r);
}

CORE_INLINE void mc6809::bit_test(const uint8_t& r) {
    uint8_t operand = read_operand();
    flags.logic8(r & operand);
}

CORE_INLINE void mc6809::exclusive_or(uint8_t& r) {
    r ^= read_operand();
    flags.logic8(r);
}

CORE_INLINE void mc6809::or_with(uint8_t& r) {
    r |= read_operand();
    flags.logic8(r);
}

CORE_INLINE void mc6809::complement(uint8_t& r) {
    r = static_cast<uint8_t>(~r);
    flags.logic8(r);
    flags.carry = 1;
}

CORE_INLINE void mc6809::clear(uint8_t& r) {
    r = 0;
    flags.logic8(r);
    flags.carry = 0;
}

CORE_INLINE void mc6809::test(uint8_t r) {
    flags.logic8(r);
}

// ASL is the addition of the value to itself, ROL the same with the carry
// in: V and C come out of the addition's rules; H is not affected.
CORE_INLINE void mc6809::shift_left(uint8_t& r) {
    r = arithmetic(alu::shift_left(r, 0));
}

CORE_INLINE void mc6809::rotate_left(uint8_t& r) {
    r = arithmetic(alu::shift_left(r, flags.carry));
}

// The right shifts leave V as it was.
CORE_INLINE void mc6809::shift_right_arithmetic(uint8_t& r) {
    r = shifted_right(alu::shift_right(r, r & 0x80));
}

CORE_INLINE void mc6809::shift_right_logical(uint8_t& r) {
    r = shifted_right(alu::shift_right(r, 0));
}

CORE_INLINE void mc6809::rotate_right(uint8_t& r) {
    r = shifted_right(alu::shift_right(r, static_cast<uint8_t>(flags.carry << 7)));
}

CORE_INLINE void mc6809::anda() {
    and_with(a);
}
CORE_INLINE void mc6809::andb() {
    and_with(b);
}
CORE_INLINE void mc6809::bita() {
    bit_test(a);
}
CORE_INLINE void mc6809::bitb() {
    bit_test(b);
}
CORE_INLINE void mc6809::eora() {
    exclusive_or(a);
}
CORE_INLINE void mc6809::eorb() {
    exclusive_or(b);
}
CORE_INLINE void mc6809::ora() {
    or_with(a);
}
CORE_INLINE void mc6809::orb() {
    or_with(b);
}
CORE_INLINE void mc6809::coma() {
    complement(a);
}
CORE_INLINE void mc6809::comb() {
    complement(b);
}
CORE_INLINE void mc6809::com() {
    modify_memory<&mc6809::complement>();
}
CORE_INLINE void mc6809::clra() {
    clear(a);
}
CORE_INLINE void mc6809::clrb() {
    clear(b);
}
CORE_INLINE void mc6809::clr() {
    modify_memory<&mc6809::clear>();
} // reads the byte before writing 0
CORE_INLINE void mc6809::tsta() {
    test(a);
}
CORE_INLINE void mc6809::tstb() {
    test(b);
}
CORE_INLINE void mc6809::tst() {
    test(read_operand());
}
CORE_INLINE void mc6809::asla() {
    shift_left(a);
}
CORE_INLINE void mc6809::aslb() {
    shift_left(b);
}
CORE_INLINE void mc6809::asl() {
    modify_memory<&mc6809::shift_left>();
}
CORE_INLINE void mc6809::asra() {
    shift_right_arithmetic(a);
}
CORE_INLINE void mc6809::asrb() {
    shift_right_arithmetic(b);
}
CORE_INLINE void mc6809::asr() {
    modify_memory<&mc6809::shift_right_arithmetic>();
}
CORE_INLINE void mc6809::lsra() {
    shift_right_logical(a);
}
CORE_INLINE void mc6809::lsrb() {
    shift_right_logical(b);
}
CORE_INLINE void mc6809::lsr() {
    modify_memory<&mc6809::shift_right_logical>();
}
CORE_INLINE void mc6809::rola() {
    rotate_left(a);
}
CORE_INLINE void mc6809::rolb() {
    rotate_left(b);
}
CORE_INLINE void mc6809::rol() {
    modify_memory<&mc6809::rotate_left>();
}
CORE_INLINE void mc6809::rora() {
    rotate_right(a);
}
CORE_INLINE void mc6809::rorb() {
    rotate_right(b);
}
CORE_INLINE void mc6809::ror() {
    modify_memory<&mc6809::rotate_right>();
}

// Undocumented $02: the carry at the start of the instruction picks the operation.
CORE_INLINE void mc6809::neg_or_com() {
    if (flags.c())
        com();
    else
        neg();
}

CORE_INLINE void mc6809::andcc() {
    set_condition_codes(condition_codes() & fetch());
}
CORE_INLINE void mc6809::orcc() {
    set_condition_codes(condition_codes() | read_operand());
}
