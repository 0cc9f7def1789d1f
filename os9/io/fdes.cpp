// Base behaviour of a path descriptor: use counting, no status services and
// no positioning.
#include "os9/io/fdes.h"

#include "os9/kernel/os9.h"

int fdes::close() {
    refs--;
    return 0;
}

void fdes::getstt(os9& machine) {
    machine.set_error(208);
}

void fdes::setstt(os9& machine) {
    machine.set_error(208);
}

int fdes::seek(uint32_t) {
    return -1;
}

void fdes::write_option_area(os9& machine, const uint8_t (&area)[32]) {
    for (int offset = 0; offset < 32; offset++)
        machine.write(static_cast<uint16_t>(machine.x + offset), area[offset]);
}
