// Register file, construction and reset of the 6809.
#include "cpu/mc6809.h"

mc6809::mc6809() {
    memory = reinterpret_cast<uint8_t*>(image);
    // The image is still all zero here, so a program loaded later needs another reset to set pc.
    mc6809::reset();
}

mc6809::~mc6809() = default;

void mc6809::reset() {
    pc = read_word(0xFFFE);
    dp = 0x00;
    // Also clears the five in flags when a reset comes while they are apart.
    set_condition_codes(I | F);
}

uint8_t mc6809::read_device(uint16_t address) {
    FlagsShown shown(*this);
    return read(address);
}

void mc6809::write_device(uint16_t address, uint8_t byte) {
    FlagsShown shown(*this);
    write(address, byte);
}
