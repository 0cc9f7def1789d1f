// The disassembler: the opcode map gives the mnemonic and the kind of
// operand; this file only decodes the operand bytes the way the processor
// consumes them (the indexed postbyte forms, the register list and pair).
#include "cpu/disassembler.h"

#include <cstdio>
#include <string>

#include "cpu/opcode_map.h"

namespace {

// Reads instruction bytes one after another, wrapping at 64 KiB.
class InstructionBytes {
public:
    InstructionBytes(const uint8_t* memory, uint16_t address) : memory(memory), start(address) {}
    uint8_t next() { return memory[static_cast<uint16_t>(start + length++)]; }
    uint16_t next_word() {
        uint8_t high = next();
        return static_cast<uint16_t>(high << 8 | next());
    }
    uint16_t address_after() const { return static_cast<uint16_t>(start + length); }
    int length = 0;

private:
    const uint8_t* memory;
    uint16_t start;
};

std::string hex(unsigned value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

// An 8- or 16-bit offset as a signed number in hex: -$10, $7F.
std::string signed_hex(int value, int digits) {
    return value < 0 ? "-" + hex(static_cast<unsigned>(-value), digits) : hex(value, digits);
}

std::string indexed(InstructionBytes& bytes) {
    static const char* const registers[4] = {"X", "Y", "U", "S"};
    uint8_t postbyte = bytes.next();
    std::string r = registers[(postbyte >> 5) & 0x03];
    if (!(postbyte & 0x80)) {
        int offset = (postbyte & 0x0F) - (postbyte & 0x10);
        return std::to_string(offset) + "," + r;
    }
    std::string form;
    switch (postbyte & 0x1F) {
    case 0x00: form = "," + r + "+"; break;
    case 0x01:
    case 0x11: form = "," + r + "++"; break;
    case 0x02: form = ",-" + r; break;
    case 0x03:
    case 0x13: form = ",--" + r; break;
    case 0x04:
    case 0x14: form = "," + r; break;
    case 0x05:
    case 0x15: form = "B," + r; break;
    case 0x06:
    case 0x16: form = "A," + r; break;
    case 0x08:
    case 0x18: form = signed_hex(static_cast<int8_t>(bytes.next()), 2) + "," + r; break;
    case 0x09:
    case 0x19: form = signed_hex(static_cast<int16_t>(bytes.next_word()), 4) + "," + r; break;
    case 0x0B:
    case 0x1B: form = "D," + r; break;
    case 0x0C:
    case 0x1C: {
        // Shown as the target, the way the assembler takes ,PCR operands.
        auto offset = static_cast<int8_t>(bytes.next());
        form = hex(static_cast<uint16_t>(bytes.address_after() + offset), 4) + ",PCR";
        break;
    }
    case 0x0D:
    case 0x1D: {
        uint16_t offset = bytes.next_word();
        form = hex(static_cast<uint16_t>(bytes.address_after() + offset), 4) + ",PCR";
        break;
    }
    case 0x1F: form = hex(bytes.next_word(), 4); break;
    default: return "?" + hex(postbyte, 2); // [,R+], [,-R] and the reserved forms
    }
    return (postbyte & 0x10) ? "[" + form + "]" : form;
}

// Bit 0 (CC) first, as an assembler lists them; bit 6 is the other stack.
std::string register_list(uint8_t mask, bool user_stack) {
    const char* const names[8] = {"CC", "A", "B", "DP", "X", "Y", user_stack ? "S" : "U", "PC"};
    std::string list;
    for (int bit = 0; bit < 8; bit++)
        if (mask & (1 << bit)) list += (list.empty() ? "" : ",") + std::string(names[bit]);
    return list;
}

std::string register_pair(uint8_t postbyte) {
    static const char* const names[16] = {"D", "X", "Y",  "U",  "S",     "PC",    nullptr, nullptr,
                                          "A", "B", "CC", "DP", nullptr, nullptr, nullptr, nullptr};
    const char* first = names[postbyte >> 4];
    const char* second = names[postbyte & 0x0F];
    if (!first || !second) return hex(postbyte, 2); // a code that names no register
    return std::string(first) + "," + second;
}

std::string operand(const OpcodeInfo& info, InstructionBytes& bytes) {
    switch (info.operand) {
    case Operand::Inherent: return "";
    case Operand::Immediate8: return "#" + hex(bytes.next(), 2);
    case Operand::Immediate16: return "#" + hex(bytes.next_word(), 4);
    case Operand::Direct: return "<" + hex(bytes.next(), 2);
    case Operand::Indexed: return indexed(bytes);
    case Operand::Extended: return hex(bytes.next_word(), 4);
    case Operand::Relative8: {
        auto offset = static_cast<int8_t>(bytes.next());
        return hex(static_cast<uint16_t>(bytes.address_after() + offset), 4);
    }
    case Operand::Relative16: {
        uint16_t offset = bytes.next_word();
        return hex(static_cast<uint16_t>(bytes.address_after() + offset), 4);
    }
    case Operand::RegisterList: return register_list(bytes.next(), (info.code & 0x02) != 0);
    case Operand::RegisterPair: return register_pair(bytes.next());
    }
    return "";
}

} // namespace

int disassemble(const uint8_t* memory, uint16_t address, char* text, size_t size) {
    InstructionBytes bytes(memory, address);
    uint16_t code = bytes.next();
    if (code == 0x10 || code == 0x11) code = static_cast<uint16_t>(code << 8 | bytes.next());
    const OpcodeInfo* info = find_opcode(code);
    std::string line;
    if (!info) {
        // The processor skips an undefined code's one or two opcode bytes.
        line = "FCB " + hex(code >> 8 ? code >> 8 : code, 2);
        if (code >> 8) line += "," + hex(code & 0xFF, 2);
    } else {
        std::string argument = operand(*info, bytes);
        line = info->mnemonic;
        if (!argument.empty()) line += " " + argument;
    }
    if (size > 0) snprintf(text, size, "%s", line.c_str());
    return bytes.length;
}
