// Register file, construction and reset of the 6809.
#include "cpu/mc6809.h"

#include <bit>

namespace {
// A is the most significant byte of D whatever the host's byte order.
constexpr int high_byte = std::endian::native == std::endian::little ? 1 : 0;
} // namespace

mc6809::mc6809()
    : a(reinterpret_cast<uint8_t*>(&d)[high_byte]),
      b(reinterpret_cast<uint8_t*>(&d)[1 - high_byte]) {
    memory = new uint8_t[0x10000]();
    mc6809::reset();
}

mc6809::~mc6809() {
    delete[] memory;
}

void mc6809::reset() {
    pc = read_word(0xFFFE);
    dp = 0x00;
    cc = I | F;
}
