// TFR and EXG: the postbyte names two registers by 4-bit codes; only pairs
// of the same width are carried out, any other pair is reported.
#include <utility>

#include "cpu/core_inline.h"
#include "cpu/mc6809.h"

namespace {
bool is_word_register(int code) {
    return code <= 5;
}
bool is_byte_register(int code) {
    return code >= 8 && code <= 11;
}
} // namespace

CORE_INLINE uint16_t& mc6809::word_register(uint8_t code) {
    switch (code) {
    case 0: return d;
    case 1: return x;
    case 2: return y;
    case 3: return u;
    case 4: return s;
    default: return pc;
    }
}

CORE_INLINE uint8_t& mc6809::byte_register(uint8_t code) {
    switch (code) {
    case 8: return a;
    case 9: return b;
    case 10: return cc;
    default: return dp;
    }
}

CORE_INLINE void mc6809::tfr() {
    uint8_t postbyte = fetch();
    auto source = static_cast<uint8_t>(postbyte >> 4);
    auto destination = static_cast<uint8_t>(postbyte & 0x0F);
    if (is_word_register(source) && is_word_register(destination))
        word_register(destination) = word_register(source);
    else if (is_byte_register(source) && is_byte_register(destination)) {
        FlagsShown whole(*this); // CC may be one of the two
        byte_register(destination) = byte_register(source);
    } else
        report("transfer register");
}

CORE_INLINE void mc6809::exg() {
    uint8_t postbyte = fetch();
    auto first = static_cast<uint8_t>(postbyte >> 4);
    auto second = static_cast<uint8_t>(postbyte & 0x0F);
    if (is_word_register(first) && is_word_register(second))
        std::swap(word_register(first), word_register(second));
    else if (is_byte_register(first) && is_byte_register(second)) {
        FlagsShown whole(*this); // CC may be one of the two
        std::swap(byte_register(first), byte_register(second));
    } else
        report("exchange register");
}
