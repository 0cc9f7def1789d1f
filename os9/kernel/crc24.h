// The OS-9 module CRC: 24 bits, generator $800063, most significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t crc24(uint32_t accumulator, const uint8_t* data, size_t count);
