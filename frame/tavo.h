// The abstract 8-bit machine every simulated computer here is built on:
// one 64 KiB memory image, a program counter, an instruction register and
// the run loop. Boards map devices by overriding read and write; the byte
// order of 16-bit words is chosen once by TavoMotorola or TavoIntel.
#pragma once

#include <cstdint>
#include <cstdio>

class Tavo {
public:
    int halted = 0;
    uint8_t* memory = nullptr; // owned by the processor class, 65,536 bytes
    uint16_t ir = 0;
    uint16_t pc = 0;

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

    // loaders.cpp
    void load_srec(const char* file_name);
    void load_intelhex(const char* file_name);
    static uint8_t read_hex_byte(FILE* stream);
    static uint16_t read_hex_word(FILE* stream);

protected:
    // Machines are destroyed as their most-derived type only.
    ~Tavo() = default;
};

// Big-endian words: the high byte lies at the lower address and is accessed first.
class TavoMotorola : public virtual Tavo {
public:
    uint16_t read_word(uint16_t address) override;
    void write_word(uint16_t address, uint16_t word) override;

protected:
    ~TavoMotorola() = default;
};

// Little-endian words: the low byte lies at the lower address and is accessed first.
class TavoIntel : public virtual Tavo {
public:
    uint16_t read_word(uint16_t address) override;
    void write_word(uint16_t address, uint16_t word) override;

protected:
    ~TavoIntel() = default;
};
