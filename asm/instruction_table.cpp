/*
 * Builds the table from mnemonic to opcodes on the first call of InstructionTable::instance() and
 * looks names up in upper case. The constructor's order matters: the CPU's opcode map comes first,
 * then the extras it lacks, then the aliases, which copy entries that must already exist. Later
 * lookups only read the finished table.
 */
#include "asm/instruction_table.h"

#include <cctype>
#include <utility>

namespace {

// Other names programmers use for the same instructions.
constexpr std::pair<const char*, const char*> aliases[] = {
    {"LSL", "ASL"}, {"LSLA", "ASLA"}, {"LSLB", "ASLB"}, {"BHS", "BCC"},
    {"BLO", "BCS"}, {"LBHS", "LBCC"}, {"LBLO", "LBCS"},
};

// Documented instructions the CPU's map may leave out (it runs them as
// no-operations); real programs contain them, so they are encoded anyway.
struct ExtraInstruction {
    const char* mnemonic;
    uint16_t code;
    Operand operand;
};
constexpr ExtraInstruction extras[] = {
    {"SYNC", 0x13, Operand::Inherent},
    {"CWAI", 0x3C, Operand::Immediate8},
};

} // namespace

std::string to_upper(std::string_view text) {
    std::string upper(text);
    // toupper is undefined for negative values, hence the cast for characters above 127.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

InstructionTable::InstructionTable() {
    for (const OpcodeInfo& entry : opcode_map()) {
        if (!entry.documented) continue;
        // The first form of a mnemonic creates the entry; its other operand kinds fill further
        // slots of the same entry.
        Instruction& instruction = instructions_[entry.mnemonic];
        instruction.mnemonic = entry.mnemonic;
        instruction.codes[static_cast<size_t>(entry.operand)] = entry.code;
    }
    for (const ExtraInstruction& extra : extras) {
        if (instructions_.contains(extra.mnemonic)) continue;
        Instruction& instruction = instructions_[extra.mnemonic];
        instruction.mnemonic = extra.mnemonic;
        instruction.codes[static_cast<size_t>(extra.operand)] = extra.code;
    }
    for (auto [alias, name] : aliases) {
        auto found = instructions_.find(name);
        if (found == instructions_.end()) continue;
        // The copy gets the alias as its mnemonic, so messages show the name the programmer wrote.
        Instruction copy = found->second;
        copy.mnemonic = alias;
        instructions_[alias] = copy;
    }
}

const Instruction* InstructionTable::find(std::string_view mnemonic) const {
    auto found = instructions_.find(to_upper(mnemonic));
    return found == instructions_.end() ? nullptr : &found->second;
}

const InstructionTable& InstructionTable::instance() {
    static const InstructionTable table;
    return table;
}
