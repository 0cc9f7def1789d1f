// The dispatch of the 6809 core: the mode and operation of every code, and
// the handlers made from them at compile time, one table of 256 a page for
// each kind of bus. Each kind's tables and handlers are made in a unit of
// their own (handlers_*.cpp), with every operation inline, so that the
// units compile side by side; a handler reaches another kind's table only
// through the table (an indirect jump, as within its own kind).
//
// Each handler sets its code's addressing mode as a constant and runs the
// operation inline, so the operand routines' switch on the mode folds away
// and an instruction costs one indirect jump, made by the handler before.
#pragma once

#include <array>
#include <utility>

#include "cpu/alu.h"
#include "cpu/mc6809.h"

using Handler = int (*)(mc6809&, uint16_t pc, int budget);
using HandlerTable = std::array<Handler, 256>;

// Page 1 of each kind, the entry of every chain, each made in its unit.
extern const HandlerTable all_ram_handlers;
extern const HandlerTable code_in_ram_handlers;
extern const HandlerTable checked_handlers;

// An opcode off the RAM pages is read out of line, so that the handlers'
// own paths hold no call (handlers_checked.cpp).
int dispatch_checked(mc6809& machine, uint16_t pc, int budget);

namespace {

constexpr int unchanged = -1; // the code leaves the previous addressing mode in place

constexpr int page1_mode(int code) {
    int low = code & 0x0F;
    switch (code >> 4) {
    case 0x0:
    case 0x9:
    case 0xD: return Direct;
    case 0x1:
        switch (low) {
        case 0x2:
        case 0x3:
        case 0x9:
        case 0xD:
        case 0xE:
        case 0xF: return Inherent;
        case 0x6:
        case 0x7: return Relative;
        case 0xA:
        case 0xC: return Immediate;
        default: return unchanged; // $10/$11 are prefixes; $14, $15, $18, $1B undefined
        }
    case 0x2: return Relative;
    case 0x3:
        if (code <= 0x33) return Indexed;
        return code <= 0x37 || code == 0x3C ? Immediate : Inherent; // $3C: CWAI's mask
    case 0x4:
    case 0x5: return Inherent;
    case 0x6:
    case 0xA:
    case 0xE: return Indexed;
    case 0x7:
    case 0xB:
    case 0xF: return Extended;
    default: return Immediate; // rows 8 and C; $8D (BSR) is Relative, the same value
    }
}

// Pages 2 and 3, by the high nibble of the second byte.
constexpr int prefixed_mode(int second) {
    switch (second >> 4) {
    case 0x2: return Relative;
    case 0x3: return Inherent;
    case 0x8:
    case 0xC: return Immediate;
    case 0x9:
    case 0xD: return Direct;
    case 0xA:
    case 0xE: return Indexed;
    case 0xB:
    case 0xF: return Extended;
    default: return unchanged;
    }
}

template <int (*mode)(int)> constexpr std::array<int8_t, 256> mode_table() {
    std::array<int8_t, 256> table{};
    for (int code = 0; code < 256; code++)
        table[code] = static_cast<int8_t>(mode(code));
    return table;
}

constexpr std::array<int8_t, 256> page1_modes = mode_table<page1_mode>();
constexpr std::array<int8_t, 256> prefixed_modes = mode_table<prefixed_mode>();

using Operation = void (mc6809::*)();

// The opcode map, page 1: the operation of each code.
constexpr Operation page1_operation(int code) {
    switch (code) {
    // Row 0: direct read-modify-write ($01, $05, $0B alias their neighbours)
    case 0x00: return &mc6809::neg;
    case 0x01: return &mc6809::neg;
    case 0x02: return &mc6809::neg_or_com;
    case 0x03: return &mc6809::com;
    case 0x04: return &mc6809::lsr;
    case 0x05: return &mc6809::lsr;
    case 0x06: return &mc6809::ror;
    case 0x07: return &mc6809::asr;
    case 0x08: return &mc6809::asl;
    case 0x09: return &mc6809::rol;
    case 0x0A: return &mc6809::dec;
    case 0x0B: return &mc6809::dec;
    case 0x0C: return &mc6809::inc;
    case 0x0D: return &mc6809::tst;
    case 0x0E: return &mc6809::jmp;
    case 0x0F: return &mc6809::clr;

    // Row 1
    case 0x12: return &mc6809::nop;
    case 0x13: return &mc6809::sync;
    case 0x16: return &mc6809::lbra;
    case 0x17: return &mc6809::lbsr;
    case 0x19: return &mc6809::daa;
    case 0x1A: return &mc6809::orcc;
    case 0x1C: return &mc6809::andcc;
    case 0x1D: return &mc6809::sex;
    case 0x1E: return &mc6809::exg;
    case 0x1F: return &mc6809::tfr;

    // Row 2: short branches
    case 0x20: return &mc6809::bra;
    case 0x21: return &mc6809::brn;
    case 0x22: return &mc6809::bhi;
    case 0x23: return &mc6809::bls;
    case 0x24: return &mc6809::bcc;
    case 0x25: return &mc6809::bcs;
    case 0x26: return &mc6809::bne;
    case 0x27: return &mc6809::beq;
    case 0x28: return &mc6809::bvc;
    case 0x29: return &mc6809::bvs;
    case 0x2A: return &mc6809::bpl;
    case 0x2B: return &mc6809::bmi;
    case 0x2C: return &mc6809::bge;
    case 0x2D: return &mc6809::blt;
    case 0x2E: return &mc6809::bgt;
    case 0x2F: return &mc6809::ble;

    // Row 3
    case 0x30: return &mc6809::leax;
    case 0x31: return &mc6809::leay;
    case 0x32: return &mc6809::leas;
    case 0x33: return &mc6809::leau;
    case 0x34: return &mc6809::pshs;
    case 0x35: return &mc6809::puls;
    case 0x36: return &mc6809::pshu;
    case 0x37: return &mc6809::pulu;
    case 0x39: return &mc6809::rts;
    case 0x3A: return &mc6809::abx;
    case 0x3B: return &mc6809::rti;
    case 0x3C: return &mc6809::cwai;
    case 0x3D: return &mc6809::mul;
    case 0x3E: return &mc6809::reset; // undocumented: the frame's reset, through its virtual slot
    case 0x3F: return &mc6809::on_swi;

    // Row 4: accumulator A ($41, $42, $45, $4B, $4E alias their neighbours)
    case 0x40: return &mc6809::nega;
    case 0x41: return &mc6809::nega;
    case 0x42: return &mc6809::coma;
    case 0x43: return &mc6809::coma;
    case 0x44: return &mc6809::lsra;
    case 0x45: return &mc6809::lsra;
    case 0x46: return &mc6809::rora;
    case 0x47: return &mc6809::asra;
    case 0x48: return &mc6809::asla;
    case 0x49: return &mc6809::rola;
    case 0x4A: return &mc6809::deca;
    case 0x4B: return &mc6809::deca;
    case 0x4C: return &mc6809::inca;
    case 0x4D: return &mc6809::tsta;
    case 0x4E: return &mc6809::clra;
    case 0x4F: return &mc6809::clra;

    // Row 5: accumulator B (aliases as in row 4)
    case 0x50: return &mc6809::negb;
    case 0x51: return &mc6809::negb;
    case 0x52: return &mc6809::comb;
    case 0x53: return &mc6809::comb;
    case 0x54: return &mc6809::lsrb;
    case 0x55: return &mc6809::lsrb;
    case 0x56: return &mc6809::rorb;
    case 0x57: return &mc6809::asrb;
    case 0x58: return &mc6809::aslb;
    case 0x59: return &mc6809::rolb;
    case 0x5A: return &mc6809::decb;
    case 0x5B: return &mc6809::decb;
    case 0x5C: return &mc6809::incb;
    case 0x5D: return &mc6809::tstb;
    case 0x5E: return &mc6809::clrb;
    case 0x5F: return &mc6809::clrb;

    // Rows 6 and 7: indexed and extended read-modify-write ($72 runs COM
    // like the rest of its column)
    case 0x60:
    case 0x61:
    case 0x70:
    case 0x71: return &mc6809::neg;
    case 0x62:
    case 0x63:
    case 0x72:
    case 0x73: return &mc6809::com;
    case 0x64:
    case 0x65:
    case 0x74:
    case 0x75: return &mc6809::lsr;
    case 0x66:
    case 0x76: return &mc6809::ror;
    case 0x67:
    case 0x77: return &mc6809::asr;
    case 0x68:
    case 0x78: return &mc6809::asl;
    case 0x69:
    case 0x79: return &mc6809::rol;
    case 0x6A:
    case 0x6B:
    case 0x7A:
    case 0x7B: return &mc6809::dec;
    case 0x6C:
    case 0x7C: return &mc6809::inc;
    case 0x6D:
    case 0x7D: return &mc6809::tst;
    case 0x6E:
    case 0x7E: return &mc6809::jmp;
    case 0x6F:
    case 0x7F: return &mc6809::clr;

    // Rows 8-B: A side, immediate, direct, indexed, extended
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0: return &mc6809::suba;
    case 0x81:
    case 0x91:
    case 0xA1:
    case 0xB1: return &mc6809::cmpa;
    case 0x82:
    case 0x92:
    case 0xA2:
    case 0xB2: return &mc6809::sbca;
    case 0x83:
    case 0x93:
    case 0xA3:
    case 0xB3: return &mc6809::subd;
    case 0x84:
    case 0x94:
    case 0xA4:
    case 0xB4: return &mc6809::anda;
    case 0x85:
    case 0x95:
    case 0xA5:
    case 0xB5: return &mc6809::bita;
    case 0x86:
    case 0x96:
    case 0xA6:
    case 0xB6: return &mc6809::lda;
    case 0x97:
    case 0xA7:
    case 0xB7: return &mc6809::sta;
    case 0x88:
    case 0x98:
    case 0xA8:
    case 0xB8: return &mc6809::eora;
    case 0x89:
    case 0x99:
    case 0xA9:
    case 0xB9: return &mc6809::adca;
    case 0x8A:
    case 0x9A:
    case 0xAA:
    case 0xBA: return &mc6809::ora;
    case 0x8B:
    case 0x9B:
    case 0xAB:
    case 0xBB: return &mc6809::adda;
    case 0x8C:
    case 0x9C:
    case 0xAC:
    case 0xBC: return &mc6809::cmpx;
    case 0x8D: return &mc6809::bsr;
    case 0x9D:
    case 0xAD:
    case 0xBD: return &mc6809::jsr;
    case 0x8E:
    case 0x9E:
    case 0xAE:
    case 0xBE: return &mc6809::ldx;
    case 0x9F:
    case 0xAF:
    case 0xBF: return &mc6809::stx;

    // Rows C-F: B side
    case 0xC0:
    case 0xD0:
    case 0xE0:
    case 0xF0: return &mc6809::subb;
    case 0xC1:
    case 0xD1:
    case 0xE1:
    case 0xF1: return &mc6809::cmpb;
    case 0xC2:
    case 0xD2:
    case 0xE2:
    case 0xF2: return &mc6809::sbcb;
    case 0xC3:
    case 0xD3:
    case 0xE3:
    case 0xF3: return &mc6809::addd;
    case 0xC4:
    case 0xD4:
    case 0xE4:
    case 0xF4: return &mc6809::andb;
    case 0xC5:
    case 0xD5:
    case 0xE5:
    case 0xF5: return &mc6809::bitb;
    case 0xC6:
    case 0xD6:
    case 0xE6:
    case 0xF6: return &mc6809::ldb;
    case 0xD7:
    case 0xE7:
    case 0xF7: return &mc6809::stb;
    case 0xC8:
    case 0xD8:
    case 0xE8:
    case 0xF8: return &mc6809::eorb;
    case 0xC9:
    case 0xD9:
    case 0xE9:
    case 0xF9: return &mc6809::adcb;
    case 0xCA:
    case 0xDA:
    case 0xEA:
    case 0xFA: return &mc6809::orb;
    case 0xCB:
    case 0xDB:
    case 0xEB:
    case 0xFB: return &mc6809::addb;
    case 0xCC:
    case 0xDC:
    case 0xEC:
    case 0xFC: return &mc6809::ldd;
    case 0xDD:
    case 0xED:
    case 0xFD: return &mc6809::std;
    case 0xCE:
    case 0xDE:
    case 0xEE:
    case 0xFE: return &mc6809::ldu;
    case 0xDF:
    case 0xEF:
    case 0xFF: return &mc6809::stu;
    default: return &mc6809::nop; // every other code: PC has moved past the opcode, nothing else
    }
}

// Page 2 ($10 prefix), by the second byte.
constexpr Operation page2_operation(int second) {
    switch (second) {
    // Page 2: long branches, SWI2, and the 16-bit D, Y and S forms
    case 0x21: return &mc6809::lbrn;
    case 0x22: return &mc6809::lbhi;
    case 0x23: return &mc6809::lbls;
    case 0x24: return &mc6809::lbcc;
    case 0x25: return &mc6809::lbcs;
    case 0x26: return &mc6809::lbne;
    case 0x27: return &mc6809::lbeq;
    case 0x28: return &mc6809::lbvc;
    case 0x29: return &mc6809::lbvs;
    case 0x2A: return &mc6809::lbpl;
    case 0x2B: return &mc6809::lbmi;
    case 0x2C: return &mc6809::lbge;
    case 0x2D: return &mc6809::lblt;
    case 0x2E: return &mc6809::lbgt;
    case 0x2F: return &mc6809::lble;
    case 0x3F: return &mc6809::on_swi2;
    case 0x42: return &mc6809::coma; // undocumented
    case 0x83:
    case 0x93:
    case 0xA3:
    case 0xB3: return &mc6809::cmpd;
    case 0x8C:
    case 0x9C:
    case 0xAC:
    case 0xBC: return &mc6809::cmpy;
    case 0x8E:
    case 0x9E:
    case 0xAE:
    case 0xBE: return &mc6809::ldy;
    case 0x9F:
    case 0xAF:
    case 0xBF: return &mc6809::sty;
    case 0xCE:
    case 0xDE:
    case 0xEE:
    case 0xFE: return &mc6809::lds;
    case 0xDF:
    case 0xEF:
    case 0xFF: return &mc6809::sts;
    default: return &mc6809::nop;
    }
}

// Page 3 ($11 prefix), by the second byte.
constexpr Operation page3_operation(int second) {
    switch (second) {
    // Page 3: SWI3 and the U and S compares
    case 0x3F: return &mc6809::on_swi3;
    case 0x83:
    case 0x93:
    case 0xA3:
    case 0xB3: return &mc6809::cmpu;
    case 0x8C:
    case 0x9C:
    case 0xAC:
    case 0xBC: return &mc6809::cmps;
    default: return &mc6809::nop;
    }
}

// A handler takes pc in a register, runs its instruction and, while the
// budget lasts, reads the next opcode and calls that code's handler itself
// as its last step (a tail call in an optimized build). Each handler so has
// a dispatch of its own, which the host predicts far better than one
// shared call site; the budget bounds the depth where the calls are not
// made tail calls. It hands back the budget left where it stopped, so that
// the run loop counts the instructions of the chain; pc is stored in the
// machine for every routine and hook that reads it, and where it stopped.
// The sanitizer builds are there to check behaviour, not speed: their
// handlers call the operations instead of carrying every one inline, which
// keeps the time to compile them within bounds. The code run is the same.
#if defined(__SANITIZE_ADDRESS__)
#define HANDLERS_CALL_OPERATIONS
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HANDLERS_CALL_OPERATIONS
#endif
#endif
#ifdef HANDLERS_CALL_OPERATIONS
#define HANDLER_INLINE
#else
#define HANDLER_INLINE [[gnu::flatten]]
#endif

// The handlers of one kind of bus, as the instruction at hand sees it:
// every page RAM; its own bytes on RAM pages (fetched straight from the
// image, its data accesses checked); or every access checked. The fourth
// kind has no table: it is the second with every byte the instruction
// reads or writes on RAM pages too, which a handler of the second kind
// tells before the instruction starts wherever it can.
enum Bus : int { all_ram_bus, code_in_ram_bus, checked_bus, data_in_ram_bus };
template <Bus Kind> constexpr const HandlerTable& page1_handlers() {
    if constexpr (Kind == all_ram_bus)
        return all_ram_handlers;
    else if constexpr (Kind == code_in_ram_bus)
        return code_in_ram_handlers;
    else
        return checked_handlers;
}

// The indexed postbytes that indexed_operand hands to reserved_indexed.
constexpr bool reserved_postbyte(int postbyte) {
    if (!(postbyte & 0x80)) return false;
    switch (postbyte & 0x1F) {
    case 0x07:
    case 0x0A:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x12:
    case 0x17:
    case 0x1A:
    case 0x1E: return true;
    default: return false;
    }
}
constexpr std::array<bool, 256> reserved_postbytes = [] {
    std::array<bool, 256> table{};
    for (int postbyte = 0; postbyte < 256; postbyte++)
        table[postbyte] = reserved_postbyte(postbyte);
    return table;
}();

// What a handler of the all-RAM tables knows of its instruction. Such a
// handler, where it calls nothing outside the core, cannot change halted,
// attention or the page map, so it does not look at them: a request from
// a signal handler is then seen when the chain ends, at most chain_length
// instructions later. An indexed one first routes a reserved postbyte (a
// report, so a call) to a handler of its own that looks (Routed false).
template <int Page, int C, int Mode, Bus Kind, bool Routed> struct Instruction {
    static constexpr bool routes_postbyte = Kind == all_ram_bus && Routed && Mode == Indexed;
    // The hooks (SWI, SWI2, SWI3, the reset of $3E), TFR and EXG, which
    // report a wrong register, and SYNC and CWAI, which report the wait,
    // call out; so does every unrouted handler.
    static constexpr bool hook = C == 0x3F || (Page == 1 && C == 0x3E);
    static constexpr bool reaches_devices = Kind != all_ram_bus && Kind != data_in_ram_bus;
    static constexpr bool calls_out =
        reaches_devices || !Routed || Mode == unchanged || hook ||
        (Page == 1 && (C == 0x1E || C == 0x1F || C == 0x13 || C == 0x3C));
};

// The bus flags as the constants they are for a table, stored so that the
// byte accesses inline either straight to the image or to the page check.
// all_ram holds already, true or false by the table: it is stated, not
// stored. data_in_ram is left set when the instruction ends, as every
// handler of the other kinds stores it first; a chain or execute clears it
// at its end.
template <Bus Kind> [[gnu::always_inline]] inline void set_bus(mc6809& machine) {
    if constexpr (Kind == all_ram_bus) {
        if (!machine.all_ram) __builtin_unreachable();
    } else {
        if (machine.all_ram) __builtin_unreachable();
        machine.code_in_ram = Kind == code_in_ram_bus || Kind == data_in_ram_bus;
        machine.data_in_ram = Kind == data_in_ram_bus;
    }
}

// One instruction of a known code, after its opcode bytes: the mode, then
// the operation with everything it calls inline; plain_postbyte is stored
// as a constant too, so that a routed handler holds no call to the report.
// A hook sees cc whole.
template <int Mode, Operation operation, Bus Kind, bool Routed, bool Hook>
[[gnu::always_inline]] inline void run_operation(mc6809& machine) {
    constexpr bool routed =
        ((Kind == all_ram_bus && Routed) || Kind == data_in_ram_bus) && Mode == Indexed;
    set_bus<Kind>(machine);
    if constexpr (Mode != unchanged) machine.addressing_mode = static_cast<AddressingMode>(Mode);
    if constexpr (Mode == Indexed) machine.plain_postbyte = routed;
    if constexpr (Hook) {
        mc6809::FlagsShown whole(machine);
        (machine.*operation)();
    } else {
        (machine.*operation)();
    }
}

// The opcode at pc and its handler: on a machine with device pages, from
// the table for an instruction whose bytes lie on RAM pages where they do.
// Off the checked path ir is left to the handlers that call out (the only
// ones after which anything reads it) and to execute.
template <Bus Kind>
[[gnu::always_inline]] inline int dispatch(mc6809& machine, uint16_t pc, int budget) {
    if (Kind == all_ram_bus)
        return page1_handlers<all_ram_bus>()[machine.image_byte(pc)](machine, pc, budget);
    if (machine.code_address(pc))
        return page1_handlers<code_in_ram_bus>()[machine.image_byte(pc)](machine, pc, budget);
    return dispatch_checked(machine, pc, budget);
}

// The next instruction, if the budget and, where the instruction may have
// called out, the boundary allow it. A chain seldom ends, so the next
// handler's jump is laid out as the fall-through, one taken branch fewer.
// pc is read before the budget is looked at: the compiler then keeps it in
// the register the operation left it in (the plain machine's sieve ran 18%
// slower when it was read after).
template <Bus Kind, bool CallsOut>
[[gnu::always_inline]] inline int next(mc6809& machine, int budget) {
    uint16_t pc = machine.pc;
    if (--budget == 0 || (CallsOut && machine.boundary_pending())) [[unlikely]]
        return budget;
    return dispatch<Kind>(machine, pc, budget);
}

template <template <int, Bus, bool> class Code, Bus Kind, size_t... codes>
constexpr HandlerTable handler_table(std::index_sequence<codes...>) {
    return {&Code<codes, Kind, true>::run...};
}
template <template <int, Bus, bool> class Code, Bus Kind> constexpr HandlerTable handlers() {
    return handler_table<Code, Kind>(std::make_index_sequence<256>());
}

// The handler body of every code, page and kind: pc is past the opcode
// bytes; a reserved postbyte goes to the same code's unrouted handler.
template <template <int, Bus, bool> class Code, int Page, int C, int Mode, Operation operation,
          Bus Kind, bool Routed>
[[gnu::always_inline]] inline int run_instruction(mc6809& machine, uint16_t pc, int budget) {
    using This = Instruction<Page, C, Mode, Kind, Routed>;
    if constexpr (This::routes_postbyte) {
        uint8_t postbyte = machine.image_byte(pc);
        // The constant forms first: the operand routine looks them up too.
        if (alu::constant_offsets[postbyte] == alu::not_a_constant && reserved_postbytes[postbyte])
            return Code<C, Kind, false>::run_unrouted(machine, pc, budget);
    }
    if constexpr (Kind != checked_bus && This::calls_out)
        machine.ir = Page == 1 ? C : (Page == 2 ? 0x1000 : 0x1100) | C;
    if constexpr (This::reaches_devices) machine.budget_at_device = budget;
    machine.pc = pc;
    run_operation<Mode, operation, Kind, Routed, This::hook>(machine);
    return next<Kind, This::calls_out>(machine, budget);
}

// What an instruction reads and writes besides its own bytes: registers
// only; the one operand its mode addresses (a byte or a word); or more (the
// stack, a hook, a report, which may call out). LEA computes an address
// and reads nothing unless its postbyte is an indirect form.
enum Footprint { registers_only, one_operand, effective_address_only, more };
constexpr Footprint footprint(int page, int code, int mode) {
    bool stack_or_call = false;
    if (page == 1) {
        switch (code) {
        case 0x17: // LBSR
        case 0x1E: // EXG
        case 0x1F: // TFR
        case 0x34: // PSHS
        case 0x35: // PULS
        case 0x36: // PSHU
        case 0x37: // PULU
        case 0x39: // RTS
        case 0x3B: // RTI
        case 0x3C: // CWAI
        case 0x3E: // the reset
        case 0x3F: // SWI
        case 0x8D: // BSR
        case 0x9D: // JSR
        case 0xAD:
        case 0xBD: stack_or_call = true; break;
        default: break;
        }
    } else {
        stack_or_call = code == 0x3F; // SWI2, SWI3
    }
    if (stack_or_call) return more;
    if (page == 1 && code >= 0x30 && code <= 0x33) return effective_address_only;
    return mode == Direct || mode == Extended || mode == Indexed ? one_operand : registers_only;
}

// The indexed forms whose address lies within 128 bytes of the base
// register (no offset, 5 and 8 bits, A or B, the increments and
// decrements), and those with no indirection at all.
constexpr bool near_the_register(int postbyte) {
    if (!(postbyte & 0x80)) return true;
    int form = postbyte & 0x1F;
    return form <= 0x06 || form == 0x08;
}
constexpr bool not_indirect(int postbyte) {
    return !reserved_postbyte(postbyte) && (!(postbyte & 0x80) || !(postbyte & 0x10));
}
template <bool (*form)(int)> constexpr std::array<bool, 256> postbyte_table() {
    std::array<bool, 256> table{};
    for (int postbyte = 0; postbyte < 256; postbyte++)
        table[postbyte] = form(postbyte);
    return table;
}
constexpr std::array<bool, 256> postbytes_near_the_register = postbyte_table<near_the_register>();
constexpr std::array<bool, 256> postbytes_not_indirect = postbyte_table<not_indirect>();

// Whether the operand of the instruction whose bytes after the opcode
// start at pc, taken as a word, surely lies on RAM pages, told from the
// registers and the instruction's bytes with no step done: its page and
// the next are RAM (for an indexed form near its register, the pages of
// everything within 128 bytes of it). Any other indexed form says no. For
// LEA, whether it reads nothing at all.
template <Footprint Touches, int Mode>
[[gnu::always_inline]] inline bool operand_on_ram_pages(const mc6809& machine, uint16_t pc) {
    if constexpr (Touches == effective_address_only) {
        return postbytes_not_indirect[machine.image_byte(pc)];
    } else if constexpr (Mode == Direct) {
        return machine.code_page(static_cast<uint16_t>(machine.dp << 8));
    } else if constexpr (Mode == Extended) {
        auto high = machine.image_byte(pc);
        auto low = machine.image_byte(static_cast<uint16_t>(pc + 1));
        return machine.code_page(static_cast<uint16_t>(high << 8 | low));
    } else {
        uint8_t postbyte = machine.image_byte(pc);
        uint16_t r = machine.index_registers[(postbyte >> 5) & 3];
        int8_t offset = alu::constant_offsets[postbyte];
        if (offset != alu::not_a_constant)
            return machine.code_page(static_cast<uint16_t>(r + offset));
        if (!postbytes_near_the_register[postbyte]) return false;
        return machine.code_page(static_cast<uint16_t>(r - 128));
    }
}

// An instruction whose own bytes lie on RAM pages runs as one of the data
// kind where it reads and writes registers only or an operand on RAM
// pages; else as it is, out of line, so that the fast path holds no call.
template <template <int, Bus, bool> class Code, int Page, int C, int Mode, Operation operation,
          Bus Kind, bool Routed>
[[gnu::always_inline]] inline int run_on_bus(mc6809& machine, uint16_t pc, int budget) {
    constexpr Footprint touches = footprint(Page, C, Mode);
    if constexpr (Kind == code_in_ram_bus && touches == registers_only) {
        return run_instruction<Code, Page, C, Mode, operation, data_in_ram_bus, Routed>(machine, pc,
                                                                                        budget);
    } else if constexpr (Kind == code_in_ram_bus && touches != more) {
        if (operand_on_ram_pages<touches, Mode>(machine, pc))
            return run_instruction<Code, Page, C, Mode, operation, data_in_ram_bus, Routed>(
                machine, pc, budget);
        return Code<C, Kind, Routed>::run_with_devices(machine, pc, budget);
    } else {
        return run_instruction<Code, Page, C, Mode, operation, Kind, Routed>(machine, pc, budget);
    }
}

// Pages 2 and 3 ($10 and $11 prefixes), by the second byte.
template <int Page> struct Prefixed {
    template <int C, Bus Kind, bool Routed> struct Code {
        static constexpr Operation operation = Page == 2 ? page2_operation(C) : page3_operation(C);
        HANDLER_INLINE static int run(mc6809& machine, uint16_t pc, int budget) {
            return run_on_bus<Code, Page, C, prefixed_modes[C], operation, Kind, Routed>(
                machine, pc, budget);
        }
        [[gnu::noinline, gnu::cold]] static int run_with_devices(mc6809& machine, uint16_t pc,
                                                                 int budget) {
            return run_instruction<Code, Page, C, prefixed_modes[C], operation, Kind, Routed>(
                machine, pc, budget);
        }
        [[gnu::noinline, gnu::cold]] static int run_unrouted(mc6809& machine, uint16_t pc,
                                                             int budget) {
            return run(machine, pc, budget);
        }
    };
};

template <Bus Kind> constexpr HandlerTable page2_handlers = handlers<Prefixed<2>::Code, Kind>();
template <Bus Kind> constexpr HandlerTable page3_handlers = handlers<Prefixed<3>::Code, Kind>();

// $10 and $11 extend the opcode with the next byte and dispatch on it (the
// handler of that byte sets the bus constants; all_ram already holds).
template <const HandlerTable& page, Bus Kind>
[[gnu::always_inline]] inline int prefixed(mc6809& machine, uint16_t pc, int budget) {
    uint8_t second = Kind == checked_bus ? machine.read_byte(pc) : machine.image_byte(pc);
    if constexpr (Kind == checked_bus) machine.ir = static_cast<uint16_t>(machine.ir << 8 | second);
    return page[second](machine, static_cast<uint16_t>(pc + 1), budget);
}

// The caller has read the opcode at pc; the handler moves pc past it.
template <int C, Bus Kind, bool Routed> struct Page1 {
    HANDLER_INLINE static int run(mc6809& machine, uint16_t pc, int budget) {
        auto after = static_cast<uint16_t>(pc + 1);
        if constexpr (C == 0x10) {
            machine.pc = after;
            return prefixed<page2_handlers<Kind>, Kind>(machine, after, budget);
        } else if constexpr (C == 0x11) {
            machine.pc = after;
            return prefixed<page3_handlers<Kind>, Kind>(machine, after, budget);
        } else {
            return run_after_opcode(machine, after, budget);
        }
    }
    HANDLER_INLINE static int run_after_opcode(mc6809& machine, uint16_t pc, int budget) {
        return run_on_bus<Page1, 1, C, page1_modes[C], page1_operation(C), Kind, Routed>(
            machine, pc, budget);
    }
    [[gnu::noinline, gnu::cold]] static int run_with_devices(mc6809& machine, uint16_t pc,
                                                             int budget) {
        return run_instruction<Page1, 1, C, page1_modes[C], page1_operation(C), Kind, Routed>(
            machine, pc, budget);
    }
    [[gnu::noinline, gnu::cold]] static int run_unrouted(mc6809& machine, uint16_t pc, int budget) {
        return run_after_opcode(machine, pc, budget);
    }
};

} // namespace
