/*
 * Computes and checks a module's two check codes. crc24 is the running step, module_crc
 * complements its result for storing, and check_header tests the length before header_parity reads
 * eight bytes.
 */
#include "os9/module_format/module_format.h"

#include "os9/defs.h"

using namespace os9_names;

uint32_t crc24(uint32_t accumulator, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; i++) {
        accumulator ^= static_cast<uint32_t>(data[i]) << 16;
        for (int bit = 0; bit < 8; bit++) {
            accumulator <<= 1;
            // The generator lacks bit 24, so bits shifted out stay above the low 24 until the mask
            // below; eight shifts of a 24-bit value just fill 32 bits.
            if (accumulator & 0x1000000) accumulator ^= 0x800063;
        }
        accumulator &= 0xFFFFFF;
    }
    return accumulator;
}

uint32_t module_crc(const uint8_t* module, size_t count) {
    return ~crc24(crc_start, module, count) & 0xFFFFFF;
}

uint8_t header_parity(const uint8_t* header) {
    uint8_t parity = 0;
    for (int i = 0; i < M_Parity; i++)
        parity ^= header[i];
    return static_cast<uint8_t>(~parity);
}

// The first nine header bytes exclusive-ored together give $FF.
int check_header(const uint8_t* header, int count) {
    if (count < 2 || header[M_ID] != M_ID1 || header[M_ID + 1] != M_ID2) return E_BMID;
    if (count < header_parity_bytes) return E_BMHP;
    return header[M_Parity] == header_parity(header) ? 0 : E_BMHP;
}
