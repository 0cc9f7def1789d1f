// The board's serial port: a 6850-style ACIA with a status/control register
// at the window base and a data register at base + 1, wired to the host
// console. There is no timing: a transmitted byte goes out at once, and a
// received byte is whatever the console delivers.
#pragma once

#include <cstdint>

#include "board/console.h"

class acia {
public:
    // Status register bit numbers; every other bit reads 0.
    enum StatusBit : int {
        RDRF = 0, // receive data register full
        TDRE = 1, // transmit data register empty
        IRQ = 7,  // interrupt request (shown only; nothing is interrupted)
    };
    // Control register bit numbers with an effect; all 8 bits are stored.
    enum ControlBit : int {
        MASTER_RESET_LOW = 0, // bits 1 and 0 both set: master reset
        MASTER_RESET_HIGH = 1,
        RECEIVE_INTERRUPT_ENABLE = 7,
    };

    uint8_t rdr = 0; // last character taken from the host
    uint8_t cr = 0;  // last value written to the control address
    uint8_t sr = 0;
    console terminal;

    acia();

    // Only address bit 0 is decoded: 0 is status/control, 1 is data.
    // instructions: how many the program has run, for the console to tell
    // a program waiting for input.
    uint8_t read(uint16_t address, uint64_t instructions);
    void write(uint16_t address, uint8_t byte);
    void reset(); // master reset

private:
    void receive(uint64_t instructions);
};
