// The condition codes N, Z, V, C and H as the core keeps them while it
// runs: apart, each as the operation that last changed it left it. An
// operation so sets its flags with plain stores and never reads the
// condition-code byte first; when nearly every instruction read, changed
// and wrote back that one byte, each waited on the one before. The byte is
// put together (`byte`) only where something outside the core may look.
#pragma once

#include <cstdint>

struct Flags {
    // The bits of the condition-code byte, most significant first.
    enum Bit : uint8_t {
        E = 0x80, // entire state stacked
        F = 0x40, // FIRQ mask (stored, never acted upon)
        H = 0x20, // half carry
        I = 0x10, // IRQ mask (stored, never acted upon)
        N = 0x08, // negative
        Z = 0x04, // zero
        V = 0x02, // overflow
        C = 0x01, // carry / borrow
    };

    uint16_t zero_unless = 1; // Z is set while this is 0
    uint8_t sign = 0;         // N is its bit 7
    uint8_t overflow = 0;     // V: 0 or 1
    uint8_t carry = 0;        // C: 0 or 1, so that it adds in as it is
    uint8_t half_carries = 0; // H is its bit 4 (the carries into bit 4 of the last addition)

    bool n() const { return sign & 0x80; }
    bool z() const { return zero_unless == 0; }
    bool v() const { return overflow; }
    bool c() const { return carry; }
    bool h() const { return half_carries & 0x10; }

    // N and Z of a result; with V cleared, as loads, stores and logic do.
    void result8(uint8_t r) {
        sign = r;
        zero_unless = r;
    }
    void result16(uint16_t r) {
        sign = static_cast<uint8_t>(r >> 8);
        zero_unless = r;
    }
    void logic8(uint8_t r) {
        result8(r);
        overflow = 0;
    }
    void logic16(uint16_t r) {
        result16(r);
        overflow = 0;
    }

    // The condition-code byte: these five, with E, F and I from `kept`.
    uint8_t byte(uint8_t kept) const {
        return static_cast<uint8_t>((kept & (E | F | I)) | ((half_carries << 1) & H) |
                                    ((sign >> 4) & N) | (zero_unless ? 0 : Z) | (overflow << 1) |
                                    carry);
    }
    // The five from a condition-code byte.
    void take(uint8_t cc) {
        half_carries = static_cast<uint8_t>((cc & H) >> 1);
        sign = static_cast<uint8_t>((cc & N) << 4);
        zero_unless = !(cc & Z);
        overflow = (cc >> 1) & 1;
        carry = cc & 1;
    }
};
