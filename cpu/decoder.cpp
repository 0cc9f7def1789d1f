// The instruction decoder: opcode fetch (two bytes for pages 2 and 3), the
// addressing mode from the mode tables, and one dispatch on the whole code.
// Undefined codes, SYNC and CWAI among them, are silent no-operations.
#include <array>

#include "cpu/mc6809.h"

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
        return code <= 0x37 ? Immediate : Inherent;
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

} // namespace

void mc6809::nop() {}

void mc6809::run() {
    halted = 0;
    do {
        if (trace_stream)
            run_traced();
        else
            while (!boundary_pending())
                mc6809::execute();
    } while (serve_boundary());
    status();
}

void mc6809::execute() {
    // The code is kept in a local as well, so the dispatch need not reload ir.
    uint16_t code = fetch();
    ir = code;
    int mode;
    if (code == 0x10 || code == 0x11) {
        uint8_t second = fetch();
        code = static_cast<uint16_t>(code << 8 | second);
        ir = code;
        mode = prefixed_modes[second];
    } else {
        mode = page1_modes[code];
    }
    if (mode != unchanged) addressing_mode = static_cast<AddressingMode>(mode);

    switch (code) {
    // Row 0: direct read-modify-write ($01, $05, $0B alias their neighbours)
    case 0x00: neg(); break;
    case 0x01: neg(); break;
    case 0x02: neg_or_com(); break;
    case 0x03: com(); break;
    case 0x04: lsr(); break;
    case 0x05: lsr(); break;
    case 0x06: ror(); break;
    case 0x07: asr(); break;
    case 0x08: asl(); break;
    case 0x09: rol(); break;
    case 0x0A: dec(); break;
    case 0x0B: dec(); break;
    case 0x0C: inc(); break;
    case 0x0D: tst(); break;
    case 0x0E: jmp(); break;
    case 0x0F: clr(); break;

    // Row 1
    case 0x12: nop(); break;
    case 0x16: lbra(); break;
    case 0x17: lbsr(); break;
    case 0x19: daa(); break;
    case 0x1A: orcc(); break;
    case 0x1C: andcc(); break;
    case 0x1D: sex(); break;
    case 0x1E: exg(); break;
    case 0x1F: tfr(); break;

    // Row 2: short branches
    case 0x20: bra(); break;
    case 0x21: brn(); break;
    case 0x22: bhi(); break;
    case 0x23: bls(); break;
    case 0x24: bcc(); break;
    case 0x25: bcs(); break;
    case 0x26: bne(); break;
    case 0x27: beq(); break;
    case 0x28: bvc(); break;
    case 0x29: bvs(); break;
    case 0x2A: bpl(); break;
    case 0x2B: bmi(); break;
    case 0x2C: bge(); break;
    case 0x2D: blt(); break;
    case 0x2E: bgt(); break;
    case 0x2F: ble(); break;

    // Row 3
    case 0x30: leax(); break;
    case 0x31: leay(); break;
    case 0x32: leas(); break;
    case 0x33: leau(); break;
    case 0x34: pshs(); break;
    case 0x35: puls(); break;
    case 0x36: pshu(); break;
    case 0x37: pulu(); break;
    case 0x39: rts(); break;
    case 0x3A: abx(); break;
    case 0x3B: rti(); break;
    case 0x3D: mul(); break;
    case 0x3E: reset(); break; // undocumented: the frame's reset, through its virtual slot
    case 0x3F: on_swi(); break;

    // Row 4: accumulator A ($41, $42, $45, $4B, $4E alias their neighbours)
    case 0x40: nega(); break;
    case 0x41: nega(); break;
    case 0x42: coma(); break;
    case 0x43: coma(); break;
    case 0x44: lsra(); break;
    case 0x45: lsra(); break;
    case 0x46: rora(); break;
    case 0x47: asra(); break;
    case 0x48: asla(); break;
    case 0x49: rola(); break;
    case 0x4A: deca(); break;
    case 0x4B: deca(); break;
    case 0x4C: inca(); break;
    case 0x4D: tsta(); break;
    case 0x4E: clra(); break;
    case 0x4F: clra(); break;

    // Row 5: accumulator B (aliases as in row 4)
    case 0x50: negb(); break;
    case 0x51: negb(); break;
    case 0x52: comb(); break;
    case 0x53: comb(); break;
    case 0x54: lsrb(); break;
    case 0x55: lsrb(); break;
    case 0x56: rorb(); break;
    case 0x57: asrb(); break;
    case 0x58: aslb(); break;
    case 0x59: rolb(); break;
    case 0x5A: decb(); break;
    case 0x5B: decb(); break;
    case 0x5C: incb(); break;
    case 0x5D: tstb(); break;
    case 0x5E: clrb(); break;
    case 0x5F: clrb(); break;

    // Rows 6 and 7: indexed and extended read-modify-write ($72 runs COM
    // like the rest of its column)
    case 0x60:
    case 0x61:
    case 0x70:
    case 0x71: neg(); break;
    case 0x62:
    case 0x63:
    case 0x72:
    case 0x73: com(); break;
    case 0x64:
    case 0x65:
    case 0x74:
    case 0x75: lsr(); break;
    case 0x66:
    case 0x76: ror(); break;
    case 0x67:
    case 0x77: asr(); break;
    case 0x68:
    case 0x78: asl(); break;
    case 0x69:
    case 0x79: rol(); break;
    case 0x6A:
    case 0x6B:
    case 0x7A:
    case 0x7B: dec(); break;
    case 0x6C:
    case 0x7C: inc(); break;
    case 0x6D:
    case 0x7D: tst(); break;
    case 0x6E:
    case 0x7E: jmp(); break;
    case 0x6F:
    case 0x7F: clr(); break;

    // Rows 8-B: A side, immediate, direct, indexed, extended
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0: suba(); break;
    case 0x81:
    case 0x91:
    case 0xA1:
    case 0xB1: cmpa(); break;
    case 0x82:
    case 0x92:
    case 0xA2:
    case 0xB2: sbca(); break;
    case 0x83:
    case 0x93:
    case 0xA3:
    case 0xB3: subd(); break;
    case 0x84:
    case 0x94:
    case 0xA4:
    case 0xB4: anda(); break;
    case 0x85:
    case 0x95:
    case 0xA5:
    case 0xB5: bita(); break;
    case 0x86:
    case 0x96:
    case 0xA6:
    case 0xB6: lda(); break;
    case 0x97:
    case 0xA7:
    case 0xB7: sta(); break;
    case 0x88:
    case 0x98:
    case 0xA8:
    case 0xB8: eora(); break;
    case 0x89:
    case 0x99:
    case 0xA9:
    case 0xB9: adca(); break;
    case 0x8A:
    case 0x9A:
    case 0xAA:
    case 0xBA: ora(); break;
    case 0x8B:
    case 0x9B:
    case 0xAB:
    case 0xBB: adda(); break;
    case 0x8C:
    case 0x9C:
    case 0xAC:
    case 0xBC: cmpx(); break;
    case 0x8D: bsr(); break;
    case 0x9D:
    case 0xAD:
    case 0xBD: jsr(); break;
    case 0x8E:
    case 0x9E:
    case 0xAE:
    case 0xBE: ldx(); break;
    case 0x9F:
    case 0xAF:
    case 0xBF: stx(); break;

    // Rows C-F: B side
    case 0xC0:
    case 0xD0:
    case 0xE0:
    case 0xF0: subb(); break;
    case 0xC1:
    case 0xD1:
    case 0xE1:
    case 0xF1: cmpb(); break;
    case 0xC2:
    case 0xD2:
    case 0xE2:
    case 0xF2: sbcb(); break;
    case 0xC3:
    case 0xD3:
    case 0xE3:
    case 0xF3: addd(); break;
    case 0xC4:
    case 0xD4:
    case 0xE4:
    case 0xF4: andb(); break;
    case 0xC5:
    case 0xD5:
    case 0xE5:
    case 0xF5: bitb(); break;
    case 0xC6:
    case 0xD6:
    case 0xE6:
    case 0xF6: ldb(); break;
    case 0xD7:
    case 0xE7:
    case 0xF7: stb(); break;
    case 0xC8:
    case 0xD8:
    case 0xE8:
    case 0xF8: eorb(); break;
    case 0xC9:
    case 0xD9:
    case 0xE9:
    case 0xF9: adcb(); break;
    case 0xCA:
    case 0xDA:
    case 0xEA:
    case 0xFA: orb(); break;
    case 0xCB:
    case 0xDB:
    case 0xEB:
    case 0xFB: addb(); break;
    case 0xCC:
    case 0xDC:
    case 0xEC:
    case 0xFC: ldd(); break;
    case 0xDD:
    case 0xED:
    case 0xFD: std(); break;
    case 0xCE:
    case 0xDE:
    case 0xEE:
    case 0xFE: ldu(); break;
    case 0xDF:
    case 0xEF:
    case 0xFF: stu(); break;

    // Page 2: long branches, SWI2, and the 16-bit D, Y and S forms
    case 0x1021: lbrn(); break;
    case 0x1022: lbhi(); break;
    case 0x1023: lbls(); break;
    case 0x1024: lbcc(); break;
    case 0x1025: lbcs(); break;
    case 0x1026: lbne(); break;
    case 0x1027: lbeq(); break;
    case 0x1028: lbvc(); break;
    case 0x1029: lbvs(); break;
    case 0x102A: lbpl(); break;
    case 0x102B: lbmi(); break;
    case 0x102C: lbge(); break;
    case 0x102D: lblt(); break;
    case 0x102E: lbgt(); break;
    case 0x102F: lble(); break;
    case 0x103F: on_swi2(); break;
    case 0x1042: coma(); break; // undocumented
    case 0x1083:
    case 0x1093:
    case 0x10A3:
    case 0x10B3: cmpd(); break;
    case 0x108C:
    case 0x109C:
    case 0x10AC:
    case 0x10BC: cmpy(); break;
    case 0x108E:
    case 0x109E:
    case 0x10AE:
    case 0x10BE: ldy(); break;
    case 0x109F:
    case 0x10AF:
    case 0x10BF: sty(); break;
    case 0x10CE:
    case 0x10DE:
    case 0x10EE:
    case 0x10FE: lds(); break;
    case 0x10DF:
    case 0x10EF:
    case 0x10FF: sts(); break;

    // Page 3: SWI3 and the U and S compares
    case 0x113F: on_swi3(); break;
    case 0x1183:
    case 0x1193:
    case 0x11A3:
    case 0x11B3: cmpu(); break;
    case 0x118C:
    case 0x119C:
    case 0x11AC:
    case 0x11BC: cmps(); break;

    default: nop(); break; // every other code: PC has moved past the opcode, nothing else
    }
}
