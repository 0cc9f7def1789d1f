// Memory map of the stand-alone board.
#include "board/sys.h"

sys::sys(uint16_t io_base) : io_base(io_base) {}

uint8_t sys::read(uint16_t address) {
    if (in_window(address)) return serial.read(address);
    return Tavo::read(address);
}

void sys::write(uint16_t address, uint8_t byte) {
    if (in_window(address))
        serial.write(address, byte);
    else
        Tavo::write(address, byte);
}
