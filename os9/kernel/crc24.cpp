/*
 * Folds bytes, high bit first, into a running 24-bit remainder; passing each result back in lets
 * data be fed in pieces.
 */
#include "os9/kernel/crc24.h"

uint32_t crc24(uint32_t accumulator, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; i++) {
        accumulator ^= static_cast<uint32_t>(data[i]) << 16;
        for (int bit = 0; bit < 8; bit++) {
            accumulator <<= 1;
            // Bit 24 is the bit just shifted out; it stays set, moving up, until the mask after
            // the byte drops it.
            if (accumulator & 0x1000000) accumulator ^= 0x800063;
        }
        accumulator &= 0xFFFFFF;
    }
    return accumulator;
}
