// Memory map of the stand-alone board.
#include "board/sys.h"

// The processor reaches RAM straight in the image; only the window's page
// comes through read and write, which pass its other bytes to the image.
sys::sys(uint16_t io_base) : io_base(io_base) {
    map_ram(0x00, 0xFF);
    map_device(io_base >> 8);
}

// With --exit-at-eof, a program waiting for input that has ended ends the
// run, as a halt does but without a report.
uint8_t sys::read(uint16_t address) {
    if (!in_window(address)) return Tavo::read(address);
    uint8_t value = serial.read(address, instructions_run());
    if (serial.terminal.finished()) halt();
    return value;
}

void sys::write(uint16_t address, uint8_t byte) {
    if (in_window(address))
        serial.write(address, byte);
    else
        Tavo::write(address, byte);
}
