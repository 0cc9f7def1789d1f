// Register file, construction and reset of the 6809.
#include "cpu/mc6809.h"

mc6809::mc6809() {
    memory = new uint8_t[0x10000]();
    mc6809::reset();
}

mc6809::~mc6809() {
    delete[] memory;
}

void mc6809::reset() {
    pc = read_word(0xFFFE);
    dp = 0x00;
    cc = I | F;
}
