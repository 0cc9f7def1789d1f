// Branches, subroutine calls and returns, the stacks, RTI and the default
// software-interrupt hooks. Stacks grow downwards; a 16-bit register is
// pushed low byte first so that it stands big-endian in memory.
#include "cpu/alu.h"
#include "cpu/core_inline.h"
#include "cpu/mc6809.h"

// The offset is consumed whether or not the branch is taken, so PC is the
// address of the next instruction, the base of the offset.
CORE_INLINE void mc6809::short_branch(bool taken) {
    uint16_t offset = alu::extend8(read_operand());
    if (taken) pc = static_cast<uint16_t>(pc + offset);
}

CORE_INLINE void mc6809::long_branch(bool taken) {
    uint16_t offset = read_word_operand();
    if (taken) pc = static_cast<uint16_t>(pc + offset);
}

// Bit 7 (PC) is pushed first, bit 0 (CC) last; bit 6 is the other stack pointer.
CORE_INLINE void mc6809::push_registers(uint8_t mask, uint16_t& stack, uint16_t other) {
    auto push_byte = [&](uint8_t byte) {
        stack = static_cast<uint16_t>(stack - 1);
        write_byte(stack, byte);
    };
    auto push_word = [&](uint16_t word) {
        push_byte(static_cast<uint8_t>(word));
        push_byte(static_cast<uint8_t>(word >> 8));
    };
    if (mask & 0x80) push_word(pc);
    if (mask & 0x40) push_word(other);
    if (mask & 0x20) push_word(y);
    if (mask & 0x10) push_word(x);
    if (mask & 0x08) push_byte(dp);
    if (mask & 0x04) push_byte(b);
    if (mask & 0x02) push_byte(a);
    if (mask & 0x01) push_byte(condition_codes());
}

CORE_INLINE void mc6809::pull_registers(uint8_t mask, uint16_t& stack, uint16_t& other) {
    auto pull_byte = [&](uint8_t& byte) {
        byte = read_byte(stack);
        stack = static_cast<uint16_t>(stack + 1);
    };
    auto pull_word = [&](uint16_t& word) {
        word = read_word(stack);
        stack = static_cast<uint16_t>(stack + 2);
    };
    if (mask & 0x01) {
        uint8_t byte;
        pull_byte(byte);
        set_condition_codes(byte);
    }
    if (mask & 0x02) pull_byte(a);
    if (mask & 0x04) pull_byte(b);
    if (mask & 0x08) pull_byte(dp);
    if (mask & 0x10) pull_word(x);
    if (mask & 0x20) pull_word(y);
    if (mask & 0x40) pull_word(other);
    if (mask & 0x80) pull_word(pc);
}

CORE_INLINE void mc6809::bra() {
    short_branch(true);
}
CORE_INLINE void mc6809::brn() {
    short_branch(false);
}
CORE_INLINE void mc6809::bhi() {
    short_branch(!flags.c() && !flags.z());
}
CORE_INLINE void mc6809::bls() {
    short_branch(flags.c() || flags.z());
}
CORE_INLINE void mc6809::bcc() {
    short_branch(!flags.c());
}
CORE_INLINE void mc6809::bcs() {
    short_branch(flags.c());
}
CORE_INLINE void mc6809::bne() {
    short_branch(!flags.z());
}
CORE_INLINE void mc6809::beq() {
    short_branch(flags.z());
}
CORE_INLINE void mc6809::bvc() {
    short_branch(!flags.v());
}
CORE_INLINE void mc6809::bvs() {
    short_branch(flags.v());
}
CORE_INLINE void mc6809::bpl() {
    short_branch(!flags.n());
}
CORE_INLINE void mc6809::bmi() {
    short_branch(flags.n());
}
CORE_INLINE void mc6809::bge() {
    short_branch(flags.n() == flags.v());
}
CORE_INLINE void mc6809::blt() {
    short_branch(flags.n() != flags.v());
}
CORE_INLINE void mc6809::bgt() {
    short_branch(!flags.z() && flags.n() == flags.v());
}
CORE_INLINE void mc6809::ble() {
    short_branch(flags.z() || flags.n() != flags.v());
}

CORE_INLINE void mc6809::lbra() {
    long_branch(true);
}
CORE_INLINE void mc6809::lbrn() {
    long_branch(false);
}
CORE_INLINE void mc6809::lbhi() {
    long_branch(!flags.c() && !flags.z());
}
CORE_INLINE void mc6809::lbls() {
    long_branch(flags.c() || flags.z());
}
CORE_INLINE void mc6809::lbcc() {
    long_branch(!flags.c());
}
CORE_INLINE void mc6809::lbcs() {
    long_branch(flags.c());
}
CORE_INLINE void mc6809::lbne() {
    long_branch(!flags.z());
}
CORE_INLINE void mc6809::lbeq() {
    long_branch(flags.z());
}
CORE_INLINE void mc6809::lbvc() {
    long_branch(!flags.v());
}
CORE_INLINE void mc6809::lbvs() {
    long_branch(flags.v());
}
CORE_INLINE void mc6809::lbpl() {
    long_branch(!flags.n());
}
CORE_INLINE void mc6809::lbmi() {
    long_branch(flags.n());
}
CORE_INLINE void mc6809::lbge() {
    long_branch(flags.n() == flags.v());
}
CORE_INLINE void mc6809::lblt() {
    long_branch(flags.n() != flags.v());
}
CORE_INLINE void mc6809::lbgt() {
    long_branch(!flags.z() && flags.n() == flags.v());
}
CORE_INLINE void mc6809::lble() {
    long_branch(flags.z() || flags.n() != flags.v());
}

// The pushed return address is the address after the whole instruction.
CORE_INLINE void mc6809::bsr() {
    uint16_t offset = alu::extend8(fetch());
    push_registers(0x80, s, u);
    pc = static_cast<uint16_t>(pc + offset);
}

CORE_INLINE void mc6809::lbsr() {
    uint16_t offset = fetch_word();
    push_registers(0x80, s, u);
    pc = static_cast<uint16_t>(pc + offset);
}

CORE_INLINE void mc6809::jsr() {
    uint16_t address = effective_address();
    push_registers(0x80, s, u);
    pc = address;
}

CORE_INLINE void mc6809::jmp() {
    pc = effective_address();
}

CORE_INLINE void mc6809::rts() {
    pull_registers(0x80, s, u);
}

CORE_INLINE void mc6809::pshs() {
    push_registers(fetch(), s, u);
}
CORE_INLINE void mc6809::puls() {
    pull_registers(fetch(), s, u);
}
CORE_INLINE void mc6809::pshu() {
    push_registers(fetch(), u, s);
}
CORE_INLINE void mc6809::pulu() {
    pull_registers(fetch(), u, s);
}

// E in the pulled CC tells whether the whole state or only PC follows.
CORE_INLINE void mc6809::rti() {
    pull_registers(0x01, s, u);
    pull_registers(flag(E) ? 0xFE : 0x80, s, u);
}

#ifndef CORE_HANDLER_UNIT // defined once, out of line
void mc6809::on_swi() {
    set_flag(E, true);
    push_registers(0xFF, s, u);
    set_flag(I, true);
    set_flag(F, true);
    pc = read_word(0xFFFA);
}
#endif

#ifndef CORE_HANDLER_UNIT // defined once, out of line
void mc6809::on_swi2() {
    set_flag(E, true);
    push_registers(0xFF, s, u);
    pc = read_word(0xFFF4);
}
#endif

#ifndef CORE_HANDLER_UNIT // defined once, out of line
void mc6809::on_swi3() {
    set_flag(E, true);
    push_registers(0xFF, s, u);
    pc = read_word(0xFFF2);
}
#endif

CORE_INLINE void mc6809::sync() {
    wait_for_interrupt();
}

// The mask clears interrupt masks in CC; E says the entire state is on the
// stack, as an interrupt would find it.
CORE_INLINE void mc6809::cwai() {
    uint8_t mask = read_operand();
    set_condition_codes(static_cast<uint8_t>((condition_codes() & mask) | E));
    push_registers(0xFF, s, u);
    wait_for_interrupt();
}

CORE_INLINE void mc6809::wait_for_interrupt() {
    report("wait for interrupt");
}

// The operation of every undefined code: PC has moved past the opcode.
CORE_INLINE void mc6809::nop() {}
