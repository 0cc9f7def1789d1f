// The Motorola 6809 processor core. Every memory access goes through the
// frame's virtual read/write, so boards and the OS-9 runner can map devices
// and take the software interrupts through the three hooks.
#pragma once

#include <cstdint>

#include "frame/tavo.h"

// Immediate and Relative are one value: the operand routines cannot tell them apart.
enum AddressingMode : int {
    Immediate = 0,
    Relative = 0,
    Inherent = 1,
    Extended = 2,
    Direct = 3,
    Indexed = 4,
};

class mc6809 : public virtual TavoMotorola {
public:
    // Condition-code bits of cc, most significant first.
    enum Flag : uint8_t {
        E = 0x80, // entire state stacked
        F = 0x40, // FIRQ mask (stored, never acted upon)
        H = 0x20, // half carry
        I = 0x10, // IRQ mask (stored, never acted upon)
        N = 0x08, // negative
        Z = 0x04, // zero
        V = 0x02, // overflow
        C = 0x01, // carry / borrow
    };

    AddressingMode addressing_mode = Immediate;
    uint16_t u = 0;
    uint16_t s = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t dp = 0;
    uint16_t d = 0; // the one storage of D, A and B
    uint8_t& a;     // most significant byte of d, on any host
    uint8_t& b;     // least significant byte of d
    uint8_t cc = 0;

    mc6809();
    mc6809(const mc6809&) = delete;
    mc6809& operator=(const mc6809&) = delete;

    void execute() override;
    void reset() override;
    void status() override {}

    virtual void on_swi();
    virtual void on_swi2();
    virtual void on_swi3();
    virtual ~mc6809();

    bool flag(Flag bit) const { return cc & bit; }
    void set_flag(Flag bit, bool on) { cc = on ? (cc | bit) : (cc & ~bit); }

    // Implementation members (addressing, operations, stacks, transfers)
    // are declared below by the files that define them.
};
