// Fetch, run loop and the invalid-instruction report of the machine frame.
#include "frame/tavo.h"

void Tavo::map_ram(unsigned first_page, unsigned last_page) {
    for (unsigned page = first_page; page <= last_page && page < 256; page++)
        ram_pages[page] = 1;
    // Recomputed over the whole table, since this range may have replaced the last device page or
    // left others standing.
    all_ram = true;
    for (uint8_t page : ram_pages)
        all_ram = all_ram && page;
    update_code_pages();
    remapped = 1;
}

void Tavo::map_device(unsigned page) {
    ram_pages[page & 0xFF] = 0;
    all_ram = false;
    update_code_pages();
    remapped = 1;
}

// A page counts only if the next one is RAM too, with page 255 followed by page 0. A device at
// page 0xE0 therefore also rules out 0xDF, from whose end a read could run on into it.
void Tavo::update_code_pages() {
    for (unsigned page = 0; page < 256; page++)
        code_pages[page] = ram_pages[page] && ram_pages[(page + 1) & 0xFF];
    for (unsigned address = 0; address < 0x10000; address++)
        code_addresses[address] = code_pages[address >> 8];
}

uint8_t Tavo::fetch() {
    uint8_t byte = read_byte(pc);
    pc = static_cast<uint16_t>(pc + 1);
    return byte;
}

uint16_t Tavo::fetch_word() {
    uint16_t word = read_word(pc);
    pc = static_cast<uint16_t>(pc + 2);
    return word;
}

// Clearing halted first lets a halted machine run again; the status is shown once, after the loop
// ends.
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
    remapped = 0;
    if (attention) {
        attention = 0;
        attend();
    }
    // The volatile read makes the compiler load halted afresh instead of reusing an earlier value.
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

// Low byte first; the second address wraps, so a word at 0xFFFF takes its high byte from 0x0000.
uint16_t TavoIntel::read_word(uint16_t address) {
    uint8_t low = read_byte(address);
    uint8_t high = read_byte(static_cast<uint16_t>(address + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

void TavoIntel::write_word(uint16_t address, uint16_t word) {
    write_byte(address, static_cast<uint8_t>(word));
    write_byte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(word >> 8));
}
