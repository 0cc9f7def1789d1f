// Test machines for the 6809 core: flat RAM (the processor's own image), a
// variant that records every memory access with the index registers at
// that moment, and a table-driven runner for one-instruction state tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cpu/mc6809.h"

// Puts bytes into the image directly, bypassing any device mapping.
inline void load_bytes(Tavo& machine, uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes)
        machine.memory[address++] = byte;
}

// Flat RAM: the plain processor with nothing overridden, every page mapped
// as RAM. Registers start at zero; the constructor's reset has made CC $50.
class Machine final : public mc6809 {
public:
    Machine() { map_ram(0x00, 0xFF); }
    void load(uint16_t address, const std::vector<uint8_t>& bytes) {
        load_bytes(*this, address, bytes);
    }
    void run_until(uint16_t stop, int limit = 100000) {
        for (int i = 0; i < limit && pc != stop && !halted; i++)
            execute();
    }
};

// Every access through the virtual byte operations, in order, with X, Y, U
// and S as they were at the access: shows the order of the indexed steps.
struct Access {
    char kind; // 'r' or 'w'
    uint16_t address;
    uint8_t value;
    uint16_t x, y, u, s;
    bool operator==(const Access&) const = default;
};

class RecordingMachine final : public mc6809 {
public:
    std::vector<Access> log;

    void load(uint16_t address, const std::vector<uint8_t>& bytes) {
        load_bytes(*this, address, bytes);
    }

    uint8_t read(uint16_t address) override {
        uint8_t value = memory[address];
        log.push_back({'r', address, value, x, y, u, s});
        return value;
    }
    void write(uint16_t address, uint8_t byte) override {
        log.push_back({'w', address, byte, x, y, u, s});
        memory[address] = byte;
    }
};

// One-instruction state tests: registers and memory before, the bytes of
// the instruction at $1000, the registers that change and memory after.
// A register left out of `after` must be unchanged; PC defaults to the
// address after the instruction.
struct Registers {
    uint8_t a = 0, b = 0, dp = 0, cc = 0;
    uint16_t x = 0, y = 0, u = 0, s = 0;
};

struct Changes {
    std::optional<uint8_t> a = {}, b = {}, dp = {}, cc = {};
    std::optional<uint16_t> x = {}, y = {}, u = {}, s = {}, pc = {};
};

struct Bytes {
    uint16_t address;
    std::vector<uint8_t> bytes;
};

struct StateCase {
    std::string name;
    std::vector<uint8_t> code;
    Registers before;
    Changes after;
    std::vector<Bytes> memory_before = {};
    std::vector<Bytes> memory_after = {};
};

constexpr uint16_t code_address = 0x1000;

inline void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string case_name(const testing::TestParamInfo<StateCase>& info) {
    return info.param.name;
}

inline void run_state_case(const StateCase& c) {
    Machine m;
    for (const Bytes& block : c.memory_before)
        m.load(block.address, block.bytes);
    m.load(code_address, c.code);
    const Registers& r = c.before;
    m.a = r.a;
    m.b = r.b;
    m.dp = r.dp;
    m.cc = r.cc;
    m.x = r.x;
    m.y = r.y;
    m.u = r.u;
    m.s = r.s;
    m.pc = code_address;

    m.execute();

    const Changes& e = c.after;
    EXPECT_EQ(int{m.a}, int{e.a.value_or(r.a)}) << "A";
    EXPECT_EQ(int{m.b}, int{e.b.value_or(r.b)}) << "B";
    EXPECT_EQ(int{m.dp}, int{e.dp.value_or(r.dp)}) << "DP";
    EXPECT_EQ(int{m.cc}, int{e.cc.value_or(r.cc)}) << "CC";
    EXPECT_EQ(m.x, e.x.value_or(r.x)) << "X";
    EXPECT_EQ(m.y, e.y.value_or(r.y)) << "Y";
    EXPECT_EQ(m.u, e.u.value_or(r.u)) << "U";
    EXPECT_EQ(m.s, e.s.value_or(r.s)) << "S";
    EXPECT_EQ(m.pc, e.pc.value_or(static_cast<uint16_t>(code_address + c.code.size()))) << "PC";
    for (const Bytes& block : c.memory_after)
        for (size_t i = 0; i < block.bytes.size(); i++)
            EXPECT_EQ(int{m.memory[static_cast<uint16_t>(block.address + i)]}, int{block.bytes[i]})
                << "memory at " << block.address + i;
    EXPECT_EQ(m.halted, 0);
}

// The condition-code bits by their one-letter names, for the test tables.
namespace flags {
constexpr uint8_t E = mc6809::E, F = mc6809::F, H = mc6809::H, I = mc6809::I, N = mc6809::N,
                  Z = mc6809::Z, V = mc6809::V, C = mc6809::C;
} // namespace flags
