// What a path's I$GetStt and I$SetStt reach of the machine that makes the
// call: the registers the status codes use, memory, and the call's error.
#pragma once

#include <cstdint>

class status_machine {
public:
    virtual uint8_t& register_b() = 0;
    virtual uint16_t& register_x() = 0;
    virtual uint16_t& register_y() = 0;
    virtual uint16_t& register_u() = 0;
    virtual uint8_t read_byte(uint16_t address) = 0;
    virtual void write_byte(uint16_t address, uint8_t byte) = 0;
    // Sets C and B to the code (none for 0); returns the code.
    virtual int set_error(int code) = 0;

protected:
    ~status_machine() = default;
};
