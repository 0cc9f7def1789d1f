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

    // N and Z of a result in one store: the result sign-extended to 32
    // bits. Z is set while the low half is 0, N is bit 15 of the high
    // half. An operation that sets Z alone (LEAX, LEAY, MUL) stores the
    // low half only, so N and Z can both be set, as the byte allows.
    union {
        uint32_t extended_result = 1;
        struct {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            uint16_t zero_unless, sign;
#else
            uint16_t sign, zero_unless;
#endif
        };
    };
    // V and C apart: side by side, the compiler puts the two host flags
    // together in a register before it stores them.
    uint8_t overflow = 0;     // V: 0 or 1
    uint8_t half_carries = 0; // H is its bit 4 (the carries into bit 4 of the last addition)
    uint8_t carry = 0;        // C: 0 or 1, so that it adds in as it is

    bool n() const { return sign & 0x8000; }
    bool z() const { return zero_unless == 0; }
    bool v() const { return overflow; }
    bool c() const { return carry; }
    bool h() const { return half_carries & 0x10; }

    // N and Z of a result; with V cleared, as loads, stores and logic do.
    void result8(uint8_t r) {
        extended_result = static_cast<uint32_t>(int32_t{static_cast<int8_t>(r)});
    }
    void result16(uint16_t r) {
        extended_result = static_cast<uint32_t>(int32_t{static_cast<int16_t>(r)});
    }
    // Z of a result, N left as it was.
    void zero_of(uint16_t r) {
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
                                    ((sign >> 12) & N) | (zero_unless ? 0 : Z) | (overflow << 1) |
                                    carry);
    }
    // The five from a condition-code byte.
    void take(uint8_t cc) {
        half_carries = static_cast<uint8_t>((cc & H) >> 1);
        sign = (cc & N) ? 0xFFFF : 0;
        zero_unless = !(cc & Z);
        overflow = (cc >> 1) & 1;
        carry = cc & 1;
    }
};
