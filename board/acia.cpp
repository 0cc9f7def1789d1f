// Serial port register model.
#include "board/acia.h"

#include "frame/bits.h"

acia::acia() {
    reset();
}

void acia::reset() {
    cr = 0;
    sr = 0;
    bset(sr, TDRE);
}

// While RDRF is set the host is not polled: further characters wait in the
// host until the program has read the data register.
void acia::receive(uint64_t instructions) {
    if (btst(sr, RDRF) || !terminal.poll(instructions)) return;
    rdr = terminal.getch();
    if (btst(cr, RECEIVE_INTERRUPT_ENABLE)) bset(sr, IRQ);
    bset(sr, RDRF);
}

uint8_t acia::read(uint16_t address, uint64_t instructions) {
    receive(instructions); // on every read, so a data read without a status read still receives
    if (address & 1) {
        bclr(sr, RDRF);
        bclr(sr, IRQ);
        return rdr;
    }
    return sr;
}

void acia::write(uint16_t address, uint8_t byte) {
    if (address & 1) {
        bclr(sr, IRQ);
        bset(sr, TDRE);
        terminal.putch(byte);
        return;
    }
    cr = byte;
    if (btst(cr, MASTER_RESET_LOW) && btst(cr, MASTER_RESET_HIGH)) reset();
}
