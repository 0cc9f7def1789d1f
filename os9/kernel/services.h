// The service table: one row per OS-9 service the runner knows, with its
// code, its OS-9 name, the machine's handler (none: the runner refuses the
// code) and the registers the call trace shows going in and coming out.
#pragma once

#include <cstdint>

#include "os9/kernel/os9.h"

// The registers a call takes or returns; name: X points at a name.
namespace service_registers {
enum : uint8_t {
    none = 0,
    ra = 1,
    rb = 2,
    rd = 4,
    rx = 8,
    ry = 16,
    ru = 32,
    name = 64,
};
} // namespace service_registers

struct service {
    uint8_t code = 0;
    const char* name = nullptr;
    void (os9::*handler)() = nullptr;
    uint8_t in = 0;
    uint8_t out = 0;
};

// The row of the code, or nullptr for a code OS-9 does not define.
const service* find_service(uint8_t code);
