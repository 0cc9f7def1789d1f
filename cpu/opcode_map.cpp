// Source: the processor's opcode map, page by page. Undocumented codes run
// the operation of the documented code of their row and group; $72 runs COM
// extended like the rest of its column.
#include "cpu/opcode_map.h"

#include <array>

namespace {

using enum Operand;

// Builds the opcode table at compile time and answers look-ups in it. Codes that fit no regular
// pattern are written out here; build_map() copies them and then generates the memory-mode rows
// from the column lists further down. opcode_map() hands out the finished array as it is, while
// find_opcode() goes through a pointer index made from it on the first call. A code must come from
// one place only: a second entry would show twice in opcode_map(), and in the index the later one
// would win.
constexpr OpcodeInfo entries[] = {
    // Row 0: direct read-modify-write
    {0x00, "NEG", Direct, true},
    {0x01, "NEG", Direct, false},
    {0x02, "NEG/COM", Direct, false},
    {0x03, "COM", Direct, true},
    {0x04, "LSR", Direct, true},
    {0x05, "LSR", Direct, false},
    {0x06, "ROR", Direct, true},
    {0x07, "ASR", Direct, true},
    {0x08, "ASL", Direct, true},
    {0x09, "ROL", Direct, true},
    {0x0A, "DEC", Direct, true},
    {0x0B, "DEC", Direct, false},
    {0x0C, "INC", Direct, true},
    {0x0D, "TST", Direct, true},
    {0x0E, "JMP", Direct, true},
    {0x0F, "CLR", Direct, true},
    // Row 1
    {0x12, "NOP", Inherent, true},
    {0x13, "SYNC", Inherent, true},
    {0x16, "LBRA", Relative16, true},
    {0x17, "LBSR", Relative16, true},
    {0x19, "DAA", Inherent, true},
    {0x1A, "ORCC", Immediate8, true},
    {0x1C, "ANDCC", Immediate8, true},
    {0x1D, "SEX", Inherent, true},
    {0x1E, "EXG", RegisterPair, true},
    {0x1F, "TFR", RegisterPair, true},
    // Row 2: short branches
    {0x20, "BRA", Relative8, true},
    {0x21, "BRN", Relative8, true},
    {0x22, "BHI", Relative8, true},
    {0x23, "BLS", Relative8, true},
    {0x24, "BCC", Relative8, true},
    {0x25, "BCS", Relative8, true},
    {0x26, "BNE", Relative8, true},
    {0x27, "BEQ", Relative8, true},
    {0x28, "BVC", Relative8, true},
    {0x29, "BVS", Relative8, true},
    {0x2A, "BPL", Relative8, true},
    {0x2B, "BMI", Relative8, true},
    {0x2C, "BGE", Relative8, true},
    {0x2D, "BLT", Relative8, true},
    {0x2E, "BGT", Relative8, true},
    {0x2F, "BLE", Relative8, true},
    // Row 3
    {0x30, "LEAX", Indexed, true},
    {0x31, "LEAY", Indexed, true},
    {0x32, "LEAS", Indexed, true},
    {0x33, "LEAU", Indexed, true},
    {0x34, "PSHS", RegisterList, true},
    {0x35, "PULS", RegisterList, true},
    {0x36, "PSHU", RegisterList, true},
    {0x37, "PULU", RegisterList, true},
    {0x39, "RTS", Inherent, true},
    {0x3A, "ABX", Inherent, true},
    {0x3B, "RTI", Inherent, true},
    {0x3C, "CWAI", Immediate8, true},
    {0x3D, "MUL", Inherent, true},
    {0x3E, "RESET", Inherent, false},
    {0x3F, "SWI", Inherent, true},
    // Row 4: accumulator A
    {0x40, "NEGA", Inherent, true},
    {0x41, "NEGA", Inherent, false},
    {0x42, "COMA", Inherent, false},
    {0x43, "COMA", Inherent, true},
    {0x44, "LSRA", Inherent, true},
    {0x45, "LSRA", Inherent, false},
    {0x46, "RORA", Inherent, true},
    {0x47, "ASRA", Inherent, true},
    {0x48, "ASLA", Inherent, true},
    {0x49, "ROLA", Inherent, true},
    {0x4A, "DECA", Inherent, true},
    {0x4B, "DECA", Inherent, false},
    {0x4C, "INCA", Inherent, true},
    {0x4D, "TSTA", Inherent, true},
    {0x4E, "CLRA", Inherent, false},
    {0x4F, "CLRA", Inherent, true},
    // Row 5: accumulator B
    {0x50, "NEGB", Inherent, true},
    {0x51, "NEGB", Inherent, false},
    {0x52, "COMB", Inherent, false},
    {0x53, "COMB", Inherent, true},
    {0x54, "LSRB", Inherent, true},
    {0x55, "LSRB", Inherent, false},
    {0x56, "RORB", Inherent, true},
    {0x57, "ASRB", Inherent, true},
    {0x58, "ASLB", Inherent, true},
    {0x59, "ROLB", Inherent, true},
    {0x5A, "DECB", Inherent, true},
    {0x5B, "DECB", Inherent, false},
    {0x5C, "INCB", Inherent, true},
    {0x5D, "TSTB", Inherent, true},
    {0x5E, "CLRB", Inherent, false},
    {0x5F, "CLRB", Inherent, true},
    // Row 6: indexed read-modify-write
    {0x60, "NEG", Indexed, true},
    {0x61, "NEG", Indexed, false},
    {0x62, "COM", Indexed, false},
    {0x63, "COM", Indexed, true},
    {0x64, "LSR", Indexed, true},
    {0x65, "LSR", Indexed, false},
    {0x66, "ROR", Indexed, true},
    {0x67, "ASR", Indexed, true},
    {0x68, "ASL", Indexed, true},
    {0x69, "ROL", Indexed, true},
    {0x6A, "DEC", Indexed, true},
    {0x6B, "DEC", Indexed, false},
    {0x6C, "INC", Indexed, true},
    {0x6D, "TST", Indexed, true},
    {0x6E, "JMP", Indexed, true},
    {0x6F, "CLR", Indexed, true},
    // Row 7: extended read-modify-write
    {0x70, "NEG", Extended, true},
    {0x71, "NEG", Extended, false},
    {0x72, "COM", Extended, false},
    {0x73, "COM", Extended, true},
    {0x74, "LSR", Extended, true},
    {0x75, "LSR", Extended, false},
    {0x76, "ROR", Extended, true},
    {0x77, "ASR", Extended, true},
    {0x78, "ASL", Extended, true},
    {0x79, "ROL", Extended, true},
    {0x7A, "DEC", Extended, true},
    {0x7B, "DEC", Extended, false},
    {0x7C, "INC", Extended, true},
    {0x7D, "TST", Extended, true},
    {0x7E, "JMP", Extended, true},
    {0x7F, "CLR", Extended, true},
    // Row 8: immediate, A side
    {0x80, "SUBA", Immediate8, true},
    {0x81, "CMPA", Immediate8, true},
    {0x82, "SBCA", Immediate8, true},
    {0x83, "SUBD", Immediate16, true},
    {0x84, "ANDA", Immediate8, true},
    {0x85, "BITA", Immediate8, true},
    {0x86, "LDA", Immediate8, true},
    {0x88, "EORA", Immediate8, true},
    {0x89, "ADCA", Immediate8, true},
    {0x8A, "ORA", Immediate8, true},
    {0x8B, "ADDA", Immediate8, true},
    {0x8C, "CMPX", Immediate16, true},
    {0x8D, "BSR", Relative8, true},
    {0x8E, "LDX", Immediate16, true},
    // Row C: immediate, B side
    {0xC0, "SUBB", Immediate8, true},
    {0xC1, "CMPB", Immediate8, true},
    {0xC2, "SBCB", Immediate8, true},
    {0xC3, "ADDD", Immediate16, true},
    {0xC4, "ANDB", Immediate8, true},
    {0xC5, "BITB", Immediate8, true},
    {0xC6, "LDB", Immediate8, true},
    {0xC8, "EORB", Immediate8, true},
    {0xC9, "ADCB", Immediate8, true},
    {0xCA, "ORB", Immediate8, true},
    {0xCB, "ADDB", Immediate8, true},
    {0xCC, "LDD", Immediate16, true},
    {0xCE, "LDU", Immediate16, true},
    // Page 2: long branches and SWI2
    {0x1021, "LBRN", Relative16, true},
    {0x1022, "LBHI", Relative16, true},
    {0x1023, "LBLS", Relative16, true},
    {0x1024, "LBCC", Relative16, true},
    {0x1025, "LBCS", Relative16, true},
    {0x1026, "LBNE", Relative16, true},
    {0x1027, "LBEQ", Relative16, true},
    {0x1028, "LBVC", Relative16, true},
    {0x1029, "LBVS", Relative16, true},
    {0x102A, "LBPL", Relative16, true},
    {0x102B, "LBMI", Relative16, true},
    {0x102C, "LBGE", Relative16, true},
    {0x102D, "LBLT", Relative16, true},
    {0x102E, "LBGT", Relative16, true},
    {0x102F, "LBLE", Relative16, true},
    {0x103F, "SWI2", Inherent, true},
    {0x1042, "COMA", Inherent, false},
    {0x1083, "CMPD", Immediate16, true},
    {0x108C, "CMPY", Immediate16, true},
    {0x108E, "LDY", Immediate16, true},
    {0x10CE, "LDS", Immediate16, true},
    // Page 3
    {0x113F, "SWI3", Inherent, true},
    {0x1183, "CMPU", Immediate16, true},
    {0x118C, "CMPS", Immediate16, true},
};

// Rows 9-B and D-F repeat one column pattern in direct, indexed and
// extended mode; so do the 16-bit compares and loads of pages 2 and 3.
struct MemoryColumn {
    // The low digit of the opcode, 0 to $F. It is ORed into a row whose low digit is 0, so a
    // larger value would disturb the row.
    uint8_t column;
    const char* mnemonic;
};

// For rows 9, A and B. Row 8 can't be generated from this list: its operand size varies (CMPX
// takes two bytes, CMPA one), column D is BSR there instead of JSR, and the stores of columns 7
// and F have no immediate entry.
constexpr MemoryColumn a_side[] = {
    {0x0, "SUBA"}, {0x1, "CMPA"}, {0x2, "SBCA"}, {0x3, "SUBD"}, {0x4, "ANDA"}, {0x5, "BITA"},
    {0x6, "LDA"},  {0x7, "STA"},  {0x8, "EORA"}, {0x9, "ADCA"}, {0xA, "ORA"},  {0xB, "ADDA"},
    {0xC, "CMPX"}, {0xD, "JSR"},  {0xE, "LDX"},  {0xF, "STX"},
};
// For rows D, E and F. Columns C and D differ in kind from a_side, a load and a store against a
// compare and a call, so the two sides need separate lists.
constexpr MemoryColumn b_side[] = {
    {0x0, "SUBB"}, {0x1, "CMPB"}, {0x2, "SBCB"}, {0x3, "ADDD"}, {0x4, "ANDB"}, {0x5, "BITB"},
    {0x6, "LDB"},  {0x7, "STB"},  {0x8, "EORB"}, {0x9, "ADCB"}, {0xA, "ORB"},  {0xB, "ADDB"},
    {0xC, "LDD"},  {0xD, "STD"},  {0xE, "LDU"},  {0xF, "STU"},
};
// Goes behind prefix $10 in rows 9 to B: column 3 gives $1093, $10A3 and $10B3, all CMPD.
constexpr MemoryColumn page2[] = {{0x3, "CMPD"}, {0xC, "CMPY"}, {0xE, "LDY"}, {0xF, "STY"}};
// Goes behind prefix $10 in rows D to F: $10DE, $10EE and $10FE are LDS, $10DF, $10EF and $10FF
// are STS.
constexpr MemoryColumn page2_b_side[] = {{0xE, "LDS"}, {0xF, "STS"}};
// Goes behind prefix $11 in rows 9 to B: column C gives $119C, $11AC and $11BC, all CMPS.
constexpr MemoryColumn page3[] = {{0x3, "CMPU"}, {0xC, "CMPS"}};

// The order is that of the rows: index 0 belongs to rows 9 and D, 1 to A and E, 2 to B and F.
// Swapping two would leave the mnemonics right and the operands wrong.
constexpr Operand memory_modes[] = {Direct, Indexed, Extended};

// Three rows of 40 columns make 120 generated entries. The five numbers are the lengths of the
// lists above, in order, and must follow them. If the sum is too small, build_map() runs past the
// array and does not compile as a constant expression; if it is too large, blank entries with code
// 0 and a null mnemonic stay at the end, and find_opcode(0) returns one of those instead of NEG.
constexpr size_t table_size = std::size(entries) + 3 * (16 + 16 + 4 + 2 + 2);

// n runs on through both stages, so after the last add_rows() it equals table_size and no slot is
// left blank.
constexpr std::array<OpcodeInfo, table_size> build_map() {
    std::array<OpcodeInfo, table_size> map{};
    size_t n = 0;
    for (const OpcodeInfo& entry : entries)
        map[n++] = entry;
    // Appends the given columns for three successive rows, first_row being the direct one. With
    // prefix $1000, first_row $90, row 2 and column $C the code is $1000 | $B0 | $C = $10BC, CMPY
    // extended. Everything made here is marked documented, so an undocumented code has to be
    // written into entries.
    auto add_rows = [&](uint16_t prefix, uint8_t first_row, const MemoryColumn* columns,
                        size_t count) {
        for (int row = 0; row < 3; row++)
            for (size_t i = 0; i < count; i++)
                map[n++] = {
                    static_cast<uint16_t>(prefix | (first_row + 0x10 * row) | columns[i].column),
                    columns[i].mnemonic, memory_modes[row], true};
    };
    add_rows(0x0000, 0x90, a_side, std::size(a_side));
    add_rows(0x0000, 0xD0, b_side, std::size(b_side));
    add_rows(0x1000, 0x90, page2, std::size(page2));
    add_rows(0x1000, 0xD0, page2_b_side, std::size(page2_b_side));
    add_rows(0x1100, 0x90, page3, std::size(page3));
    return map;
}

// Lives for the whole run, so the span from opcode_map() and the pointers from find_opcode() into
// it stay valid.
constexpr std::array<OpcodeInfo, table_size> map = build_map();

} // namespace

std::span<const OpcodeInfo> opcode_map() {
    return map;
}

const OpcodeInfo* find_opcode(uint16_t code) {
    // Built once, on the first call. The $300 slots hold three pages of $100 codes, and a slot
    // that no entry fills stays null, which is how an undefined code such as $87 is told.
    static const std::array<const OpcodeInfo*, 0x300> by_code = [] {
        std::array<const OpcodeInfo*, 0x300> index{};
        // Page 1 codes index themselves and the prefixed pages follow without a gap: $1083 goes to
        // slot $183, $118C to $28C. The loop variable has to be a reference, or the addresses
        // stored would be those of a local copy.
        for (const OpcodeInfo& entry : map)
            index[entry.code < 0x100 ? entry.code : entry.code - 0x1000 + 0x100] = &entry;
        return index;
    }();
    if (code < 0x100) return by_code[code];
    // The same folding as when the index was filled. The range test keeps the slot below $300,
    // $11FF giving $2FF; codes from $100 to $FFF and from $1200 up have no slot.
    if (code >= 0x1000 && code < 0x1200) return by_code[code - 0x1000 + 0x100];
    return nullptr;
}
