// The assembler's view of the instruction set: for each mnemonic, the
// opcode of each operand kind it has. Built from the CPU's opcode map
// (documented codes only) plus the usual alias mnemonics.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cpu/opcode_map.h"

struct Instruction {
    std::string mnemonic;
    // Opcode per operand kind, indexed by Operand; absent where the
    // instruction has no such form.
    std::array<std::optional<uint16_t>, static_cast<size_t>(Operand::RegisterPair) + 1> codes{};

    const std::optional<uint16_t>& code(Operand kind) const {
        return codes[static_cast<size_t>(kind)];
    }
    bool has(Operand kind) const { return code(kind).has_value(); }
};

class InstructionTable {
public:
    InstructionTable();

    // The instruction for a mnemonic in any letter case, or nullptr.
    const Instruction* find(std::string_view mnemonic) const;

    // The one table of the program.
    static const InstructionTable& instance();

private:
    std::unordered_map<std::string, Instruction> instructions_;
};

// Number of opcode bytes: 1, or 2 for the $10 and $11 pages.
inline int opcode_length(uint16_t code) {
    return code > 0xFF ? 2 : 1;
}

std::string to_upper(std::string_view text);
