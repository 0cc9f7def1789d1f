// The abstract 8-bit machine every simulated computer here is built on:
// one 64 KiB memory image, a program counter, an instruction register and
// the run loop. Boards map devices by overriding read and write; the byte
// order of 16-bit words is chosen once by TavoMotorola or TavoIntel.
//
// The bases are plain (not virtual) public bases: every machine is one
// chain Tavo <- TavoMotorola <- mc6809 <- ..., so it holds one Tavo part
// anyway, and the processor reaches pc and memory at a fixed offset.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>

class Tavo {
public:
    int halted = 0;            // a signal handler may set it too: run stops at the next boundary
    uint8_t* memory = nullptr; // owned by the processor class, 65,536 bytes
    uint16_t ir = 0;
    uint16_t pc = 0;
    // Set nonzero from anywhere, a signal handler included, to have run
    // clear it and call attend at the next instruction boundary.
    volatile sig_atomic_t attention = 0;

    // Virtual operations, in this slot order.
    virtual uint8_t read(uint16_t address) { return memory[address]; }
    virtual uint16_t read_word(uint16_t address) = 0;
    virtual void write(uint16_t address, uint8_t byte) { memory[address] = byte; }
    virtual void write_word(uint16_t address, uint16_t word) = 0;
    virtual uint8_t fetch();
    virtual uint16_t fetch_word();
    virtual void execute() = 0;
    virtual void run();
    virtual void step();
    virtual void halt() { halted = 1; }
    virtual void reset() = 0;
    virtual void status() = 0;
    virtual void invalid(const char* text);
    // Work a signal handler asked for, done between two instructions
    // (signal delivery, flushing output); nothing by default.
    virtual void attend() {}

    // The processor's byte access. A RAM page is reached straight in the
    // image; any other page through the virtual read and write. Every page
    // counts as a device until the machine maps it as RAM, so a machine
    // that overrides read and write sees every access without doing more.
    uint8_t read_byte(uint16_t address) {
        return (all_ram || ram_pages[address >> 8]) ? memory[address] : read(address);
    }
    void write_byte(uint16_t address, uint8_t byte) {
        if (all_ram || ram_pages[address >> 8])
            memory[address] = byte;
        else
            write(address, byte);
    }
    // Pages first to last (page = address >> 8) become plain RAM; a device
    // page goes back to read and write. Only for machines whose read and
    // write are plain memory on those pages.
    void map_ram(unsigned first_page, unsigned last_page);
    bool ram_page(uint16_t address) const { return ram_pages[address >> 8]; }
    // True where the page of address and the page after it are RAM: an
    // instruction starting there (five bytes at most) lies on RAM pages.
    bool code_page(uint16_t address) const { return code_pages[address >> 8]; }
    // The same, kept per address, so that a run loop tells with one load
    // whether the next instruction lies on RAM pages. Operand checks keep to
    // the page table: their addresses spread over the data, and 256 bytes
    // stay in cache where 64 KiB would not.
    bool code_address(uint16_t address) const { return code_addresses[address]; }
    void map_device(unsigned page);
    // True while every page is RAM. The processor's run loop restates it as
    // a constant in each instruction, so that its accesses go straight to
    // the image with no check at all; only the page map changes its value.
    bool all_ram = false;

    // The one check per instruction of a run loop: halted or attention is
    // set, or the page map changed (the loop then takes its path afresh).
    // halted is read afresh each time, so a signal handler's store counts.
    bool boundary_pending() const {
        return (static_cast<const volatile int&>(halted) | attention | remapped) != 0;
    }
    // Serves attention at a boundary; true when the run goes on.
    bool serve_boundary();

    // loaders.cpp
    void load_srec(const char* file_name);
    void load_intelhex(const char* file_name);
    static uint8_t read_hex_byte(FILE* stream);
    static uint16_t read_hex_word(FILE* stream);

protected:
    // Machines are destroyed as their most-derived type only.
    ~Tavo() = default;

private:
    uint8_t ram_pages[256] = {};  // nonzero: the page is plain RAM
    uint8_t code_pages[256] = {}; // nonzero: the page and the next are RAM
    uint8_t code_addresses[0x10000] = {}; // code_pages by address
    void update_code_pages();
    int remapped = 0; // set by map_ram and map_device, cleared at a boundary
};

// Big-endian words: the high byte lies at the lower address and is accessed first.
class TavoMotorola : public Tavo {
public:
    uint16_t read_word(uint16_t address) override {
        uint8_t high = read_byte(address);
        uint8_t low = read_byte(static_cast<uint16_t>(address + 1));
        return static_cast<uint16_t>(high << 8 | low);
    }
    void write_word(uint16_t address, uint16_t word) override {
        write_byte(address, static_cast<uint8_t>(word >> 8));
        write_byte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(word));
    }

protected:
    ~TavoMotorola() = default;
};

// Little-endian words: the low byte lies at the lower address and is accessed first.
class TavoIntel : public Tavo {
public:
    uint16_t read_word(uint16_t address) override;
    void write_word(uint16_t address, uint16_t word) override;

protected:
    ~TavoIntel() = default;
};
