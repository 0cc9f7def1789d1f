// The disassembler: one row per operand form, the indexed postbyte forms,
// register lists and pairs, undefined codes, wrapping and truncation; and
// every cell of the opcode map at the length the decoder consumes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu/disassembler.h"
#include "cpu/opcode_map.h"

namespace {

// Each table row is poked into a 64 KB image, disassembled at its address, and checked against the
// expected text and byte count. Two tables feed that one parameterized test: general operand forms
// and indexed postbytes. Two standalone tests cover a buffer too small for the text and a sweep of
// the opcode map, which builds its own instruction bytes for each entry. No processor is run; the
// disassembler sees just a memory pointer, an address and an output buffer.
struct DisassemblyCase {
    // Becomes part of the GoogleTest name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    std::string name;
    uint16_t address;
    std::vector<uint8_t> bytes;
    std::string text;
    int length;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct; without it a failure would dump the object's raw bytes.
void PrintTo(const DisassemblyCase& c, std::ostream* os) {
    *os << c.name;
}

class Disassembly : public testing::TestWithParam<DisassemblyCase> {};

TEST_P(Disassembly, TextAndLength) {
    const DisassemblyCase& c = GetParam();
    // The full 64 KB lets any 16-bit address be read, and bytes outside the row hold $12 rather
    // than zero.
    std::vector<uint8_t> memory(0x10000, 0x12);
    // The cast wraps the index: with address $FFFF, the bytes B7 12 34 land at $FFFF, $0000 and
    // $0001.
    for (size_t i = 0; i < c.bytes.size(); i++)
        memory[static_cast<uint16_t>(c.address + i)] = c.bytes[i];
    char text[64];
    // Must come before the text check, since the call is what fills the buffer.
    EXPECT_EQ(disassemble(memory.data(), c.address, text, sizeof text), c.length);
    EXPECT_EQ(std::string(text), c.text);
}

// Branch rows expect the target, counted from the address after the instruction and wrapped to 16
// bits: 26 F9 at $1011 gives $1013 - 7 = $100C, and 20 7F at $FFF0 gives $FFF2 + $7F = $0071.
// Undefined codes come out as FCB with their bytes, a prefix included, so the length still covers
// what was consumed.
INSTANTIATE_TEST_SUITE_P(
    Forms, Disassembly,
    testing::Values(
        DisassemblyCase{"inherent", 0x1000, {0x4F}, "CLRA", 1},
        DisassemblyCase{"immediate8", 0x1000, {0x86, 0x12}, "LDA #$12", 2},
        DisassemblyCase{"immediate16", 0x1000, {0x8E, 0x12, 0x34}, "LDX #$1234", 3},
        DisassemblyCase{"direct", 0x1000, {0x97, 0x40}, "STA <$40", 2},
        DisassemblyCase{"extended", 0x1000, {0xB7, 0x12, 0x34}, "STA $1234", 3},
        DisassemblyCase{"page2_immediate", 0x1000, {0x10, 0x8E, 0x12, 0x34}, "LDY #$1234", 4},
        DisassemblyCase{"page3_direct", 0x1000, {0x11, 0x93, 0x20}, "CMPU <$20", 3},
        DisassemblyCase{"swi2", 0x1000, {0x10, 0x3F}, "SWI2", 2},
        DisassemblyCase{"short_branch_back", 0x1011, {0x26, 0xF9}, "BNE $100C", 2},
        DisassemblyCase{"short_branch_wraps", 0xFFF0, {0x20, 0x7F}, "BRA $0071", 2},
        DisassemblyCase{"long_branch_to_itself", 0x2000, {0x16, 0xFF, 0xFD}, "LBRA $2000", 3},
        DisassemblyCase{"long_conditional", 0x2000, {0x10, 0x27, 0x01, 0x00}, "LBEQ $2104", 4},
        DisassemblyCase{"bsr", 0x1000, {0x8D, 0x10}, "BSR $1012", 2},
        DisassemblyCase{"pshs_list", 0x1000, {0x34, 0x16}, "PSHS A,B,X", 2},
        DisassemblyCase{"puls_all", 0x1000, {0x35, 0xFF}, "PULS CC,A,B,DP,X,Y,U,PC", 2},
        DisassemblyCase{"pshu_other_stack_is_s", 0x1000, {0x36, 0x40}, "PSHU S", 2},
        DisassemblyCase{"tfr_pair", 0x1000, {0x1F, 0x8B}, "TFR A,DP", 2},
        DisassemblyCase{"exg_mixed_widths_named", 0x1000, {0x1E, 0x81}, "EXG A,X", 2},
        DisassemblyCase{"exg_no_such_register", 0x1000, {0x1E, 0x6C}, "EXG $6C", 2},
        DisassemblyCase{"undefined", 0x1000, {0x14}, "FCB $14", 1},
        DisassemblyCase{"undefined_page2", 0x1000, {0x10, 0x20}, "FCB $10,$20", 2},
        DisassemblyCase{"prefix_after_prefix", 0x1000, {0x10, 0x10}, "FCB $10,$10", 2},
        DisassemblyCase{"undocumented_alias", 0x1000, {0x01, 0x40}, "NEG <$40", 2},
        DisassemblyCase{"undocumented_reset", 0x1000, {0x3E}, "RESET", 1},
        DisassemblyCase{"wraps_at_64k", 0xFFFF, {0xB7, 0x12, 0x34}, "STA $1234", 3}),
    [](const testing::TestParamInfo<DisassemblyCase>& info) { return info.param.name; });

// Five-bit offsets print in signed decimal: postbyte $1F has 11111 in its low bits, hence -1,X.
// Longer offsets print as sign and hex magnitude, so FF FF becomes -$0001. PCR forms show the
// target instead: 8C FE ends at $1003, and $1003 - 2 = $1001. A postbyte with no valid form prints
// as ? and its value, at length 2.
INSTANTIATE_TEST_SUITE_P(
    IndexedForms, Disassembly,
    testing::Values(
        DisassemblyCase{"five_bit_negative", 0x1000, {0xA6, 0x1F}, "LDA -1,X", 2},
        DisassemblyCase{"five_bit_positive", 0x1000, {0xA6, 0x2F}, "LDA 15,Y", 2},
        DisassemblyCase{"five_bit_zero", 0x1000, {0xA6, 0x40}, "LDA 0,U", 2},
        DisassemblyCase{"post_increment", 0x1000, {0xA6, 0xC0}, "LDA ,U+", 2},
        DisassemblyCase{"post_increment_twice", 0x1000, {0xAE, 0xE1}, "LDX ,S++", 2},
        DisassemblyCase{"pre_decrement", 0x1000, {0xA6, 0x82}, "LDA ,-X", 2},
        DisassemblyCase{"pre_decrement_twice", 0x1000, {0xA6, 0xE3}, "LDA ,--S", 2},
        DisassemblyCase{"no_offset", 0x1000, {0x6D, 0x84}, "TST ,X", 2},
        DisassemblyCase{"accumulator_b", 0x1000, {0xA6, 0xA5}, "LDA B,Y", 2},
        DisassemblyCase{"accumulator_a", 0x1000, {0xA6, 0x86}, "LDA A,X", 2},
        DisassemblyCase{"accumulator_d", 0x1000, {0x30, 0xAB}, "LEAX D,Y", 2},
        DisassemblyCase{"offset8_negative", 0x1000, {0xA6, 0x88, 0x80}, "LDA -$80,X", 3},
        DisassemblyCase{"offset16_negative", 0x1000, {0xA6, 0x89, 0xFF, 0xFF}, "LDA -$0001,X", 4},
        DisassemblyCase{"pcr8_shows_target", 0x1000, {0xA6, 0x8C, 0xFE}, "LDA $1001,PCR", 3},
        DisassemblyCase{
            "pcr16_shows_target", 0x1000, {0x30, 0x8D, 0x01, 0x00}, "LEAX $1104,PCR", 4},
        DisassemblyCase{"indirect_offset8", 0x1000, {0xAE, 0xB8, 0x10}, "LDX [$10,Y]", 3},
        DisassemblyCase{"indirect_increment", 0x1000, {0xAE, 0x91}, "LDX [,X++]", 2},
        DisassemblyCase{"indirect_extended", 0x1000, {0xA6, 0x9F, 0x20, 0x00}, "LDA [$2000]", 4},
        DisassemblyCase{
            "page2_indirect16", 0x1000, {0x10, 0xAE, 0x99, 0x12, 0x34}, "LDY [$1234,X]", 5},
        DisassemblyCase{"reserved_postbyte", 0x1000, {0xA6, 0x87}, "LDA ?$87", 2},
        DisassemblyCase{"indirect_single_increment", 0x1000, {0xA6, 0x90}, "LDA ?$90", 2}),
    [](const testing::TestParamInfo<DisassemblyCase>& info) { return info.param.name; });

TEST(Disassembler, TruncatesToTheBufferAndStillReturnsTheLength) {
    const uint8_t code[] = {0x86, 0x12};
    std::vector<uint8_t> memory(0x10000, 0);
    std::memcpy(memory.data() + 0x1000, code, sizeof code);
    // Room for three characters and the terminator, so "LDA #$12" is cut to "LDA"; the result
    // stays the instruction's 2 bytes, not a character count.
    char text[4];
    EXPECT_EQ(disassemble(memory.data(), 0x1000, text, sizeof text), 2);
    EXPECT_STREQ(text, "LDA");
}

// The length is what the decoder consumes: the opcode bytes and the operand
// bytes (indexed forms here with ,X, no offset).
TEST(Disassembler, EveryCellOfTheMapStartsWithItsMnemonicAtItsLength) {
    for (const OpcodeInfo& entry : opcode_map()) {
        SCOPED_TRACE(testing::Message() << std::hex << entry.code);
        // Rebuilt for every entry so that no opcode or postbyte from the previous one remains;
        // operand bytes are zero unless set below.
        std::vector<uint8_t> memory(0x10000, 0);
        uint16_t at = 0x1000;
        // Codes above $FF carry their prefix in the high byte: $108E is stored as 10 8E, leaving
        // the address at $1002.
        if (entry.code > 0xFF) memory[at++] = static_cast<uint8_t>(entry.code >> 8);
        memory[at++] = static_cast<uint8_t>(entry.code);
        // Postbyte $84 is ,X with no offset bytes after it, which keeps the indexed operand at one
        // byte.
        if (entry.operand == Operand::Indexed) memory[at] = 0x84;
        // One byte is the default; the switch lists just the operand kinds that differ.
        int operand = 1;
        switch (entry.operand) {
        case Operand::Inherent: operand = 0; break;
        case Operand::Immediate16:
        case Operand::Extended:
        case Operand::Relative16: operand = 2; break;
        default: break;
        }
        char text[64];
        // The subtraction gives the number of opcode bytes, 1 or 2; for $108E with a 16-bit
        // immediate the sum is 2 + 2 = 4.
        EXPECT_EQ(disassemble(memory.data(), 0x1000, text, sizeof text), at - 0x1000 + operand);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(std::string(text).rfind(entry.mnemonic, 0), 0u) << text;
    }
}

} // namespace
