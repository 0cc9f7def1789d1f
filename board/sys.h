// The stand-alone board: the 6809 with its status display, 64 KiB of RAM
// and one serial port in a 2-byte I/O window at io_base. Every other
// address is RAM; there is no ROM and no write protection.
#pragma once

#include <cstdint>

#include "board/acia.h"
#include "board/mc6809_x.h"

class sys : public virtual mc6809_X {
public:
    const uint16_t io_base; // status/control at io_base, data at io_base + 1
    acia serial;

    explicit sys(uint16_t io_base);
    ~sys() override = default;

    // Every processor access, fetches and both bytes of words included,
    // is routed here one byte at a time.
    uint8_t read(uint16_t address) override;
    void write(uint16_t address, uint8_t byte) override;
    // Through the console, which keeps the first write failure for the end.
    void flush_output() override { serial.terminal.flush(); }

private:
    bool in_window(uint16_t address) const { return (address & 0xFFFE) == io_base; }
};
