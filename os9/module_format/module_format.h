// The OS-9 module format, as the assembler writes it and the runner checks
// it: the header's sync bytes and parity, and the module CRC (24 bits,
// generator $800063, most significant bit first).
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes the parity byte covers, itself included.
inline constexpr int header_parity_bytes = 9;
// The accumulator a module's CRC starts from, and what it gives over a
// whole module whose CRC bytes are right.
inline constexpr uint32_t crc_start = 0xFFFFFF;
inline constexpr uint32_t crc_of_valid_module = 0x800FE3;

uint32_t crc24(uint32_t accumulator, const uint8_t* data, size_t count);
// The three CRC bytes' value for the count bytes before them.
uint32_t module_crc(const uint8_t* module, size_t count);
// The parity byte for the header's first eight bytes.
uint8_t header_parity(const uint8_t* header);
// 0, or E$BMID (no sync bytes) or E$BMHP (cut before the parity byte, or a
// wrong one) for the count bytes of a header.
int check_header(const uint8_t* header, int count);
