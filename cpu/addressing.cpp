// Operands and effective addresses of the current addressing mode, and the
// indexed postbyte forms with their auto-increment and auto-decrement. The
// order of the steps (pre-decrement, offset fetch, indirection, the access,
// post-increment) decides what an instruction sees of its own base register.
#include "cpu/alu.h"
#include "cpu/core_inline.h"
#include "cpu/mc6809.h"

namespace {
uint16_t direct_address(uint8_t dp, uint8_t low) {
    return static_cast<uint16_t>(dp << 8 | low);
}
} // namespace

// The three operand routines run for nearly every instruction: flattened,
// they carry the fetches, the byte reads and the indexed steps inline.
[[gnu::flatten]] CORE_INLINE uint8_t mc6809::read_operand() {
    switch (addressing_mode) {
    case Immediate: return fetch();
    case Extended: return read_byte(fetch_word());
    case Direct: return read_byte(direct_address(dp, fetch()));
    case Indexed: {
        uint8_t postbyte = fetch();
        IndexedOperand operand = indexed_operand(postbyte);
        uint8_t value = read_byte(operand.address);
        finish_indexed(postbyte, operand);
        return value;
    }
    default: report("addressing mode"); return 0;
    }
}

[[gnu::flatten]] CORE_INLINE uint16_t mc6809::read_word_operand() {
    switch (addressing_mode) {
    case Immediate: return fetch_word();
    case Extended: return read_word(fetch_word());
    case Direct: return read_word(direct_address(dp, fetch()));
    case Indexed: {
        uint8_t postbyte = fetch();
        IndexedOperand operand = indexed_operand(postbyte);
        finish_indexed(postbyte, operand);
        return read_word(operand.address);
    }
    default: report("addressing mode"); return 0;
    }
}

[[gnu::flatten]] CORE_INLINE uint16_t mc6809::effective_address() {
    switch (addressing_mode) {
    case Extended: return fetch_word();
    case Direct: return direct_address(dp, fetch());
    case Indexed: {
        uint8_t postbyte = fetch();
        IndexedOperand operand = indexed_operand(postbyte);
        finish_indexed(postbyte, operand);
        return operand.address;
    }
    default: report("addressing mode"); return 0;
    }
}

// The steps of pre_decrement and indexed_address in one selection on the
// form; the post-increment is handed back for the caller to do after its
// access where the order asks for it. The reserved forms, [,R+] and [,-R]
// take the three steps themselves, so their reports come in their order.
CORE_INLINE mc6809::IndexedOperand mc6809::indexed_operand(uint8_t postbyte) {
    uint16_t& r = index_register(postbyte);
    auto at = [](int address, uint8_t increment = 0) {
        return IndexedOperand{static_cast<uint16_t>(address), increment};
    };
    int8_t offset = alu::constant_offsets[postbyte];
    if (offset != alu::not_a_constant) return at(r + offset);
    switch (postbyte & 0x1F) {
    case 0x00: return at(r, 1);
    case 0x01: return at(r, 2);
    case 0x02: r = static_cast<uint16_t>(r - 1); return at(r);
    case 0x03: r = static_cast<uint16_t>(r - 2); return at(r);
    case 0x04: return at(r);
    case 0x05: return at(r + alu::extend8(b));
    case 0x06: return at(r + alu::extend8(a));
    case 0x08: return at(r + alu::extend8(fetch()));
    case 0x09: return at(r + fetch_word());
    case 0x0B: return at(r + d);
    case 0x0C: {
        uint16_t offset = alu::extend8(fetch()); // PC is the base once the offset is consumed
        return at(pc + offset);
    }
    case 0x0D: {
        uint16_t offset = fetch_word();
        return at(pc + offset);
    }
    case 0x11: return at(read_word(r), 2);
    case 0x13: r = static_cast<uint16_t>(r - 2); return at(read_word(r));
    case 0x14: return at(read_word(r));
    case 0x15: return at(read_word(static_cast<uint16_t>(r + alu::extend8(b))));
    case 0x16: return at(read_word(static_cast<uint16_t>(r + alu::extend8(a))));
    case 0x18: return at(read_word(static_cast<uint16_t>(r + alu::extend8(fetch()))));
    case 0x19: return at(read_word(static_cast<uint16_t>(r + fetch_word())));
    case 0x1B: return at(read_word(static_cast<uint16_t>(r + d)));
    case 0x1C: {
        uint16_t offset = alu::extend8(fetch());
        return at(read_word(static_cast<uint16_t>(pc + offset)));
    }
    case 0x1D: {
        uint16_t offset = fetch_word();
        return at(read_word(static_cast<uint16_t>(pc + offset)));
    }
    case 0x1F: return at(read_word(fetch_word()));
    default: return plain_postbyte ? IndexedOperand{0, 0} : reserved_indexed(postbyte);
    }
}

// Out of line and cold, so that the handlers' fast paths need no saved registers.
#ifndef CORE_HANDLER_UNIT // defined once, out of line
mc6809::IndexedOperand mc6809::reserved_indexed(uint8_t postbyte) {
    pre_decrement(postbyte);
    uint16_t address = indexed_address(postbyte);
    return {address, IndexedOperand::by_post_increment};
}
#endif

CORE_INLINE void mc6809::finish_indexed(uint8_t postbyte, IndexedOperand operand) {
    if (operand.increment == IndexedOperand::by_post_increment)
        post_increment(postbyte);
    else if (operand.increment)
        index_register(postbyte) =
            static_cast<uint16_t>(index_register(postbyte) + operand.increment);
}

CORE_INLINE uint16_t mc6809::indexed_address(uint8_t postbyte) {
    uint16_t base = index_register(postbyte);
    if (!(postbyte & 0x80)) return static_cast<uint16_t>(base + alu::extend5(postbyte & 0x1F));

    uint16_t address = 0;
    switch (postbyte & 0x1F) {
    case 0x00: // ,R+ (the increments are done around this call)
    case 0x01: // ,R++
    case 0x02: // ,-R
    case 0x03: // ,--R
    case 0x04: // ,R
    case 0x11: // [,R++]
    case 0x13: // [,--R]
    case 0x14: address = base; break;
    case 0x05:
    case 0x15: address = static_cast<uint16_t>(base + alu::extend8(b)); break;
    case 0x06:
    case 0x16: address = static_cast<uint16_t>(base + alu::extend8(a)); break;
    case 0x08:
    case 0x18: address = static_cast<uint16_t>(base + alu::extend8(fetch())); break;
    case 0x09:
    case 0x19: address = static_cast<uint16_t>(base + fetch_word()); break;
    case 0x0B:
    case 0x1B: address = static_cast<uint16_t>(base + d); break;
    case 0x0C:
    case 0x1C: {
        uint16_t offset = alu::extend8(fetch()); // PC is the base once the offset is consumed
        address = static_cast<uint16_t>(pc + offset);
        break;
    }
    case 0x0D:
    case 0x1D: {
        uint16_t offset = fetch_word();
        address = static_cast<uint16_t>(pc + offset);
        break;
    }
    case 0x1F: address = fetch_word(); break;
    default: report("indirect addressing postbyte"); break;
    }
    if (postbyte & 0x10) address = read_word(address);
    return address;
}

CORE_INLINE void mc6809::pre_decrement(uint8_t postbyte) {
    switch (postbyte & 0x9F) {
    case 0x82: index_register(postbyte) -= 1; break;
    case 0x83:
    case 0x93: index_register(postbyte) -= 2; break;
    case 0x92: report("predecrement"); break;
    default: break;
    }
}

#ifndef CORE_HANDLER_UNIT // defined once, out of line
void mc6809::post_increment(uint8_t postbyte) {
    switch (postbyte & 0x9F) {
    case 0x80: index_register(postbyte) += 1; break;
    case 0x81:
    case 0x91: index_register(postbyte) += 2; break;
    case 0x90: report("postincrement"); break;
    default: break;
    }
}
#endif

// Bits 6-5 of the postbyte select X, Y, U or S.
CORE_INLINE uint16_t& mc6809::index_register(uint8_t postbyte) {
    return index_registers[static_cast<unsigned>(postbyte >> 5) & 3u];
}
