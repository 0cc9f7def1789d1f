/*
 * Tests, sets and clears single bits in 8-, 16- and 32-bit values, widens small two's-complement
 * numbers to 16 bits, and turns bytes and words into fixed-width text. Bits count from 0 at the
 * low end, and n must stay below the width of the value. Setting and clearing work in place
 * through the reference.
 */
#include "frame/bits.h"

int btst(uint8_t value, int n) {
    return (value >> n) & 1;
}
void bset(uint8_t& value, int n) {
    value = static_cast<uint8_t>(value | (1u << n));
}
void bclr(uint8_t& value, int n) {
    value = static_cast<uint8_t>(value & ~(1u << n));
}
int btst(uint16_t value, int n) {
    return (value >> n) & 1;
}
void bset(uint16_t& value, int n) {
    value = static_cast<uint16_t>(value | (1u << n));
}
void bclr(uint16_t& value, int n) {
    value = static_cast<uint16_t>(value & ~(1u << n));
}
int btst(uint32_t value, int n) {
    return static_cast<int>((value >> n) & 1u);
}
void bset(uint32_t& value, int n) {
    value |= 1u << n;
}
void bclr(uint32_t& value, int n) {
    value &= ~(1u << n);
}

// Bit 4 is the sign: 0x1F becomes 0xFFFF (-1) and 0x0F stays 15. Bits 5 to 7 should be clear on
// entry, since a positive value passes through unmasked.
uint16_t extend5(uint8_t value) {
    return value & 0x10 ? (value | 0xFFE0) : value;
}
uint16_t extend8(uint8_t value) {
    return value & 0x80 ? (value | 0xFF00) : value;
}

char hexdigit(uint8_t value) {
    return "0123456789abcdef"[value & 0x0F];
}

const char* hexstr2(uint8_t value) {
    static char buffer[3] = "  ";
    buffer[1] = hexdigit(value);
    buffer[0] = hexdigit(static_cast<uint8_t>(value >> 4));
    return buffer;
}

// Filled from the right, lowest digit first, so leading zeros stay: 0x2A gives "002a".
const char* hexstr4(uint16_t value) {
    static char buffer[5] = "    ";
    for (int position = 3; position >= 0; position--) {
        buffer[position] = hexdigit(static_cast<uint8_t>(value));
        value = static_cast<uint16_t>(value >> 4);
    }
    return buffer;
}

const char* binstr(uint8_t value) {
    static char buffer[9] = "        ";
    for (int position = 7; position >= 0; position--) {
        buffer[position] = static_cast<char>('0' + (value & 1));
        value = static_cast<uint8_t>(value >> 1);
    }
    return buffer;
}

// Bit 7 is dropped before the test, so 0xC1 shows as 'A'.
const char* charstr(uint8_t value) {
    static char buffer[2] = " ";
    uint8_t ch = value & 0x7F;
    buffer[0] = (ch >= 0x20 && ch <= 0x7E) ? static_cast<char>(ch) : '.';
    return buffer;
}
