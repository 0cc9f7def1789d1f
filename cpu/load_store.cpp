// Loads and stores of the 8- and 16-bit registers, and the LEA family.
#include "cpu/core_inline.h"
#include "cpu/mc6809.h"

CORE_INLINE void mc6809::load(uint8_t& r) {
    r = read_operand();
    flags.logic8(r);
}

CORE_INLINE void mc6809::load_word(uint16_t& r) {
    r = read_word_operand();
    flags.logic16(r);
}

// The register is read after the address is formed: STX ,X++ stores the
// incremented X.
CORE_INLINE void mc6809::store(const uint8_t& r) {
    uint16_t address = effective_address();
    write_byte(address, r);
    flags.logic8(r);
}

CORE_INLINE void mc6809::store_word(const uint16_t& r) {
    uint16_t address = effective_address();
    write_word(address, r);
    flags.logic16(r);
}

CORE_INLINE void mc6809::lda() {
    load(a);
}
CORE_INLINE void mc6809::ldb() {
    load(b);
}
CORE_INLINE void mc6809::ldd() {
    load_word(d);
}
CORE_INLINE void mc6809::ldx() {
    load_word(x);
}
CORE_INLINE void mc6809::ldy() {
    load_word(y);
}
CORE_INLINE void mc6809::ldu() {
    load_word(u);
}
CORE_INLINE void mc6809::lds() {
    load_word(s);
}
CORE_INLINE void mc6809::sta() {
    store(a);
}
CORE_INLINE void mc6809::stb() {
    store(b);
}
CORE_INLINE void mc6809::std() {
    store_word(d);
}
CORE_INLINE void mc6809::stx() {
    store_word(x);
}
CORE_INLINE void mc6809::sty() {
    store_word(y);
}
CORE_INLINE void mc6809::stu() {
    store_word(u);
}
CORE_INLINE void mc6809::sts() {
    store_word(s);
}

// The address is stored after any auto-increment of the base, so LEAX ,X+
// leaves X as it was.
CORE_INLINE void mc6809::leax() {
    x = effective_address();
    flags.zero_of(x);
}

CORE_INLINE void mc6809::leay() {
    y = effective_address();
    flags.zero_of(y);
}

CORE_INLINE void mc6809::leas() {
    s = effective_address();
}
CORE_INLINE void mc6809::leau() {
    u = effective_address();
}
