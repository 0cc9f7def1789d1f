// Fetch, run loop and the invalid-instruction report of the machine frame.
#include "frame/tavo.h"

uint8_t Tavo::fetch() {
    uint8_t byte = read(pc);
    pc = static_cast<uint16_t>(pc + 1);
    return byte;
}

uint16_t Tavo::fetch_word() {
    uint16_t word = read_word(pc);
    pc = static_cast<uint16_t>(pc + 2);
    return word;
}

void Tavo::run() {
    halted = 0;
    do {
        while (!boundary_pending())
            execute();
    } while (serve_boundary());
    status();
}

// attention is cleared before attend runs, so a request that comes in
// while attend works is served at the next boundary, not lost.
bool Tavo::serve_boundary() {
    if (attention) {
        attention = 0;
        attend();
    }
    return !static_cast<const volatile int&>(halted);
}

void Tavo::step() {
    execute();
    status();
}

void Tavo::invalid(const char* text) {
    fprintf(stderr, "\r\ninvalid %s : pc = [%04x], ir = [%04x]\r\n", text ? text : "", pc, ir);
    halt();
}

uint16_t TavoMotorola::read_word(uint16_t address) {
    uint8_t high = read(address);
    uint8_t low = read(static_cast<uint16_t>(address + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

void TavoMotorola::write_word(uint16_t address, uint16_t word) {
    write(address, static_cast<uint8_t>(word >> 8));
    write(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(word));
}

uint16_t TavoIntel::read_word(uint16_t address) {
    uint8_t low = read(address);
    uint8_t high = read(static_cast<uint16_t>(address + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

void TavoIntel::write_word(uint16_t address, uint16_t word) {
    write(address, static_cast<uint8_t>(word));
    write(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(word >> 8));
}
