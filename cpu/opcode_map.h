// The 6809 opcode map as data: one entry per defined code of the three
// pages, undocumented aliases included (marked). The decoder's tests, the
// trace disassembly and the assembler's instruction table are driven from it.
#pragma once

#include <cstdint>
#include <span>

// What follows the opcode, as an assembler or disassembler sees it.
enum class Operand : uint8_t {
    Inherent,     // nothing
    Immediate8,   // one byte
    Immediate16,  // two bytes
    Direct,       // DP low byte
    Indexed,      // postbyte and its offset bytes
    Extended,     // 16-bit address
    Relative8,    // short branch offset
    Relative16,   // long branch offset
    RegisterList, // PSHS/PULS/PSHU/PULU mask byte
    RegisterPair, // TFR/EXG postbyte
};

struct OpcodeInfo {
    uint16_t code; // $00-$FF, $10xx, $11xx
    const char* mnemonic;
    Operand operand;
    bool documented; // false for the undocumented aliases and $3E
};

// Every defined code, in no particular order.
std::span<const OpcodeInfo> opcode_map();

// The entry for a code, or nullptr for an undefined code.
const OpcodeInfo* find_opcode(uint16_t code);
