// Every documented opcode of the CPU's opcode map in every operand kind,
// the indexed postbyte of every form and offset size, and the choice
// between short and long forms.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "asm/instruction_table.h"
#include "cpu/opcode_map.h"
#include "tests/asm/assemble.h"

namespace {

Bytes opcode_bytes(uint16_t code) {
    if (code > 0xFF) return {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    return {static_cast<uint8_t>(code)};
}

struct Sample {
    std::string operand;
    Bytes operand_bytes; // what follows the opcode
};

// One operand per kind, with its encoding from the processor's manual. The
// line is assembled at $1000; branches aim at $1000 + $12 (short) or
// $1000 + $1234 (long), so their offsets depend on the opcode's length.
Sample sample_operand(Operand kind, int opcode_length) {
    switch (kind) {
    case Operand::Inherent: return {"", {}};
    case Operand::Immediate8: return {"#$5A", {0x5A}};
    case Operand::Immediate16: return {"#$1234", {0x12, 0x34}};
    case Operand::Direct: return {"<$42", {0x42}};
    case Operand::Indexed: return {",X", {0x84}};
    case Operand::Extended: return {">$1234", {0x12, 0x34}};
    case Operand::Relative8: return {"*+$12", {static_cast<uint8_t>(0x12 - (opcode_length + 1))}};
    case Operand::Relative16: {
        uint16_t offset = 0x1234 - (opcode_length + 2);
        return {"*+$1234", {static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)}};
    }
    case Operand::RegisterList: return {"CC,B", {0x05}};
    case Operand::RegisterPair: return {"X,Y", {0x12}};
    }
    return {};
}

TEST(AsmInstructionTable, EveryDocumentedOpcodeAssemblesToItsCode) {
    int checked = 0;
    for (const OpcodeInfo& entry : opcode_map()) {
        if (!entry.documented) continue;
        Bytes opcode = opcode_bytes(entry.code);
        Sample sample = sample_operand(entry.operand, static_cast<int>(opcode.size()));
        std::string line = std::string(" ORG $1000\n ") + entry.mnemonic + " " + sample.operand;
        Bytes expected = opcode;
        expected.insert(expected.end(), sample.operand_bytes.begin(), sample.operand_bytes.end());
        EXPECT_EQ(bytes_of(line), expected) << line << " (code $" << std::hex << entry.code << ")";
        checked++;
    }
    EXPECT_GT(checked, 200);
}

// Without '<' or '>' a known address in the direct page takes the direct
// form and any other the extended form.
TEST(AsmInstructionTable, AddressesChooseDirectOrExtendedByThemselves) {
    for (const OpcodeInfo& entry : opcode_map()) {
        if (!entry.documented) continue;
        Bytes opcode = opcode_bytes(entry.code);
        std::string mnemonic = entry.mnemonic;
        if (entry.operand == Operand::Direct) {
            opcode.push_back(0x42);
            EXPECT_EQ(bytes_of(" " + mnemonic + " $42"), opcode) << mnemonic;
        } else if (entry.operand == Operand::Extended) {
            opcode.insert(opcode.end(), {0x12, 0x34});
            EXPECT_EQ(bytes_of(" " + mnemonic + " $1234"), opcode) << mnemonic;
        }
    }
}

TEST(AsmInstructionTable, UndocumentedCodesAreNoMnemonics) {
    std::set<std::string> documented;
    for (const OpcodeInfo& entry : opcode_map())
        if (entry.documented) documented.insert(entry.mnemonic);
    for (const OpcodeInfo& entry : opcode_map()) {
        if (entry.documented || documented.contains(entry.mnemonic)) continue;
        EXPECT_EQ(InstructionTable::instance().find(entry.mnemonic), nullptr) << entry.mnemonic;
    }
    EXPECT_EQ(first_error(" RESET"), "source.asm:1: error: unknown instruction 'RESET'");
}

TEST(AsmInstructionTable, AliasesAndLetterCase) {
    struct Case {
        const char* line;
        Bytes bytes;
    } cases[] = {
        {" LSL <$10", {0x08, 0x10}},
        {" LSL ,X", {0x68, 0x84}},
        {" LSL >$1234", {0x78, 0x12, 0x34}},
        {" LSLA", {0x48}},
        {" LSLB", {0x58}},
        {" BHS *", {0x24, 0xFE}},
        {" BLO *", {0x25, 0xFE}},
        {" LBHS *", {0x10, 0x24, 0xFF, 0xFC}},
        {" LBLO *", {0x10, 0x25, 0xFF, 0xFC}},
        {" lda #1", {0x86, 0x01}},
        {" Ldd ,x", {0xEC, 0x84}},
        {" pshs a,B", {0x34, 0x06}},
        {" tfr x,Y", {0x1F, 0x12}},
        {" leax 1,pcr", {0x30, 0x8C, 0xFE}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes_of(c.line), c.bytes) << c.line;
}

// SYNC and CWAI are encoded whether or not the CPU's map lists them.
TEST(AsmInstructionTable, SyncAndCwai) {
    EXPECT_EQ(bytes_of(" SYNC\n CWAI #$EF\n sync wait for an interrupt\n cwai #~$50"),
              (Bytes{0x13, 0x3C, 0xEF, 0x13, 0x3C, 0xAF}));
    EXPECT_EQ(first_error(" CWAI $EF"), "source.asm:1: error: CWAI needs an immediate operand");
    EXPECT_EQ(first_error(" CWAI #256"), "source.asm:1: error: value 256 does not fit in 8 bits");
    EXPECT_EQ(first_error(" ANDCC ,X"), "source.asm:1: error: ANDCC has no indexed mode");
}

// The postbyte and offset bytes of every indexed form, after LDA's $A6.
// Lines are assembled at $1000.
TEST(AsmInstructionTable, IndexedForms) {
    struct Case {
        const char* operand;
        Bytes after_opcode;
    } cases[] = {
        // no offset, each register
        {",X", {0x84}},
        {",Y", {0xA4}},
        {",U", {0xC4}},
        {",S", {0xE4}},
        // auto increment and decrement
        {",X+", {0x80}},
        {",Y++", {0xA1}},
        {",-U", {0xC2}},
        {",--S", {0xE3}},
        // accumulator offsets
        {"A,X", {0x86}},
        {"B,Y", {0xA5}},
        {"D,U", {0xCB}},
        {"a,s", {0xE6}},
        // constant offsets: zero, 5-bit, 8-bit, 16-bit at each boundary
        {"0,X", {0x00}}, // a written 0 keeps the 5-bit form
        {"1,X", {0x01}},
        {"15,X", {0x0F}},
        {"-16,X", {0x10}},
        {"-1,Y", {0x3F}},
        {"5,U", {0x45}},
        {"-3,S", {0x7D}},
        {"16,X", {0x88, 0x10}},
        {"-17,X", {0x88, 0xEF}},
        {"127,U", {0xC8, 0x7F}},
        {"-128,S", {0xE8, 0x80}},
        {"128,X", {0x89, 0x00, 0x80}},
        {"-129,X", {0x89, 0xFF, 0x7F}},
        {"$1234,Y", {0xA9, 0x12, 0x34}},
        {"$FFFF,X", {0x89, 0xFF, 0xFF}},
        // forced sizes
        {"<1,X", {0x88, 0x01}},
        {">1,X", {0x89, 0x00, 0x01}},
        {"<0,Y", {0xA8, 0x00}},
        {">-1,U", {0xC9, 0xFF, 0xFF}},
        // indirect: no 5-bit offsets, no single increment or decrement
        {"[,X]", {0x94}},
        {"[,Y++]", {0xB1}},
        {"[,--U]", {0xD3}},
        {"[A,S]", {0xF6}},
        {"[B,X]", {0x95}},
        {"[D,Y]", {0xBB}},
        {"[0,X]", {0x94}},
        {"[1,X]", {0x98, 0x01}},
        {"[-128,U]", {0xD8, 0x80}},
        {"[$1234,U]", {0xD9, 0x12, 0x34}},
        {"[>2,S]", {0xF9, 0x00, 0x02}},
        {"[$1234]", {0x9F, 0x12, 0x34}},
        // PC-relative to a target: LDA at $1000 is 3 bytes with an 8-bit
        // offset, 4 with a 16-bit one
        {"*,PCR", {0x8C, 0xFD}},
        {"*+$82,PCR", {0x8C, 0x7F}},
        {"*+$83,PCR", {0x8D, 0x00, 0x7F}},
        {"*-$7D,PCR", {0x8C, 0x80}},
        {"*-$7E,PCR", {0x8D, 0xFF, 0x7E}},
        {"<*,PCR", {0x8C, 0xFD}},
        {">*,PCR", {0x8D, 0xFF, 0xFC}},
        {"[*,PCR]", {0x9C, 0xFD}},
        {"[*+$200,PCR]", {0x9D, 0x01, 0xFC}},
        // PC with the offset itself
        {"5,PC", {0x8C, 0x05}},
        {"-128,PC", {0x8C, 0x80}},
        {"$1234,PC", {0x8D, 0x12, 0x34}},
        {"[5,PC]", {0x9C, 0x05}},
        // expressions as offsets
        {"2*3,X", {0x06}},
        {"(1+1)*$40,Y", {0xA9, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        Bytes expected = {0xA6};
        expected.insert(expected.end(), c.after_opcode.begin(), c.after_opcode.end());
        EXPECT_EQ(bytes_of(std::string(" ORG $1000\n LDA ") + c.operand), expected) << c.operand;
    }
}

TEST(AsmInstructionTable, PcRelativeCountsTwoByteOpcodes) {
    // LDY is $10 $AE: the next instruction is at $1004 (8-bit) or $1005.
    EXPECT_EQ(bytes_of(" ORG $1000\n LDY *,PCR"), (Bytes{0x10, 0xAE, 0x8C, 0xFC}));
    EXPECT_EQ(bytes_of(" ORG $1000\n LDY *+$200,PCR"), (Bytes{0x10, 0xAE, 0x8D, 0x01, 0xFB}));
    EXPECT_EQ(bytes_of(" ORG $1000\n LEAX *,PCR"), (Bytes{0x30, 0x8C, 0xFD}));
}

TEST(AsmInstructionTable, ForwardReferencesTakeTheLongFormInBothPasses) {
    // NEAR and ZERO are in the direct page and small, but only further down:
    // extended and 16-bit forms; the label after them must agree.
    Bytes bytes = bytes_of(" ORG $0010\n"
                           " LDA NEAR\n"
                           " LDA ZERO,X\n"
                           " LEAX AFTER,PCR\n"
                           " LDA NEAR\n" // still forward
                           "AFTER FDB AFTER\n"
                           "NEAR EQU $20\n"
                           "ZERO EQU 0\n"
                           " LDA NEAR\n"   // now known: direct
                           " LDA ZERO,X\n" // now known: no offset
                           " LEAX AFTER,PCR\n");
    Bytes expected = {0xB6, 0x00, 0x20,       // $10 LDA >NEAR
                      0xA6, 0x89, 0x00, 0x00, // $13 LDA >0,X
                      0x30, 0x8D, 0x00, 0x03, // $17 LEAX AFTER,PCR: $1E - $1B
                      0xB6, 0x00, 0x20,       // $1B
                      0x00, 0x1E,             // $1E AFTER
                      0x96, 0x20,             // $20 LDA <NEAR
                      0xA6, 0x84,             // $22 LDA ,X
                      0x30, 0x8C, 0xF7};      // $24 LEAX AFTER,PCR: $1E - $27
    EXPECT_EQ(bytes, expected);
}

TEST(AsmInstructionTable, SetdpSelectsThePageOfAutomaticDirectMode) {
    EXPECT_EQ(bytes_of(" LDA $0042\n LDA $2042"), (Bytes{0x96, 0x42, 0xB6, 0x20, 0x42}));
    EXPECT_EQ(bytes_of(" SETDP $20\n LDA $2042\n LDA $0042\n LDA <$2043\n STA <$44"),
              (Bytes{0x96, 0x42, 0xB6, 0x00, 0x42, 0x96, 0x43, 0x97, 0x44}));
}

// '<' takes the low byte of any address: a program may set DP at run time
// and never say SETDP. Only against a page declared with SETDP is an
// address outside it worth a warning; the bytes are the same.
TEST(AsmInstructionTable, ForcedDirectTakesTheLowByte) {
    EXPECT_EQ(bytes_of("BASEPG EQU $609D\n STA <BASEPG\n LDX <BASEPG+1\n JMP <$FFFF"),
              (Bytes{0x97, 0x9D, 0x9E, 0x9E, 0x0E, 0xFF}));
    EXPECT_EQ(bytes_of(" LDA <LATER\nLATER EQU $1234"), (Bytes{0x96, 0x34}));
    EXPECT_TRUE(Assembler().assemble(" STA <$609D").warnings.empty());

    Assembly declared = Assembler().assemble(" SETDP $60\n STA <$609D\n STA <$3042\n STA <$42");
    ASSERT_TRUE(declared.ok()) << error_texts(declared);
    EXPECT_EQ(declared.segments.at(0).bytes, (Bytes{0x97, 0x9D, 0x97, 0x42, 0x97, 0x42}));
    ASSERT_EQ(declared.warnings.size(), 1u);
    EXPECT_EQ(declared.warnings[0].text(),
              "source.asm:3: warning: address $3042 is not in the direct page $60 set by SETDP");

    // '>' forces the extended form of any address, also one written negative.
    EXPECT_EQ(bytes_of(" LDA >$42\n STA >-2\n JMP >-65535"),
              (Bytes{0xB6, 0x00, 0x42, 0xB7, 0xFF, 0xFE, 0x7E, 0x00, 0x01}));
}

// Data, immediates and addresses wrap from -255 (-65535) to 255 (65535);
// offsets of branches and of indexed forms are still range-checked.
TEST(AsmInstructionTable, ValuesWrapWithinOneByteOrWordEitherWay) {
    EXPECT_EQ(bytes_of(" ORG $9000\nHERE FDB HSDTA-*\n ORG $0100\nHSDTA EQU *"),
              (Bytes{0x71, 0x00})) << "$0100 - $9000 = -36608, modulo 65536 $7100";
    EXPECT_EQ(bytes_of(" FDB -65535,65535,-32769\n FCB -255,255,-129"),
              (Bytes{0x00, 0x01, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0xFF, 0x7F}));
    EXPECT_EQ(bytes_of(" LDA #-200\n LDX #-40000\n ANDCC #-255\n LDA -1"),
              (Bytes{0x86, 0x38, 0x8E, 0x63, 0xC0, 0x1C, 0x01, 0xB6, 0xFF, 0xFF}));
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {" FDB 65536", "value 65536 does not fit in 16 bits"},
        {" FDB -65536", "value -65536 does not fit in 16 bits"},
        {" FCB 256", "value 256 does not fit in 8 bits"},
        {" FCB -256", "value -256 does not fit in 8 bits"},
        {" LDA #-256", "value -256 does not fit in 8 bits"},
        {" LDD #$10000", "value 65536 does not fit in 16 bits"},
        {" LDA $10000", "value 65536 does not fit in 16 bits"},
        {" LDA -40000,X", "offset -40000 does not fit in 16 bits"},
        {" LDA >-32769,Y", "offset -32769 does not fit in 16 bits"},
        {" LDA <-129,X", "offset -129 does not fit in 8 bits"},
        {" BRA *-127", "branch out of range (-129 bytes): use a long branch"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_error(c.line), std::string("source.asm:1: error: ") + c.message) << c.line;
}

TEST(AsmInstructionTable, Branches) {
    EXPECT_EQ(bytes_of(" ORG $100\nBACK BRA BACK\n BNE FWD\n NOP\nFWD BSR BACK"),
              (Bytes{0x20, 0xFE, 0x26, 0x01, 0x12, 0x8D, 0xF9}));
    // Short branches reach -128 .. +127 from the next instruction.
    EXPECT_EQ(bytes_of(" BRA *+129")[1], 0x7F);
    EXPECT_EQ(bytes_of(" BRA *-126")[1], 0x80);
    EXPECT_EQ(first_error(" BRA *+130"),
              "source.asm:1: error: branch out of range (128 bytes): use a long branch");
    EXPECT_EQ(first_error(" ORG $100\n BEQ FAR\n ZMB 200\nFAR NOP"),
              "source.asm:2: error: branch out of range (200 bytes): use a long branch");
    // Long branches: 3 bytes (LBRA, LBSR) or 4 with the $10 prefix.
    EXPECT_EQ(bytes_of(" ORG $100\n LBRA $2000\n LBSR $100\n LBEQ $100"),
              (Bytes{0x16, 0x1E, 0xFD, 0x17, 0xFF, 0xFA, 0x10, 0x27, 0xFF, 0xF6}));
    // A branch across the end of memory wraps like the processor's PC.
    EXPECT_EQ(bytes_of(" ORG $FFF0\n BRA $0010"), (Bytes{0x20, 0x1E}));
}

TEST(AsmInstructionTable, RegisterListsAndPairs) {
    struct Case {
        const char* line;
        Bytes bytes;
    } cases[] = {
        {" PSHS PC,U,Y,X,DP,B,A,CC", {0x34, 0xFF}},
        {" PULS D,PC", {0x35, 0x86}},
        {" PSHU S,X", {0x36, 0x50}},
        {" PULU CC,DP,Y", {0x37, 0x29}},
        {" PSHS #$81", {0x34, 0x81}},
        {" PSHS D,A", {0x34, 0x06}},
        {" TFR A,B", {0x1F, 0x89}},
        {" EXG D,X", {0x1E, 0x01}},
        {" TFR CC,DP", {0x1F, 0xAB}},
        {" TFR X,PC", {0x1F, 0x15}},
        {" EXG U,S", {0x1E, 0x34}},
        {" TFR Y,D", {0x1F, 0x20}},
        {" TFR B,CC", {0x1F, 0x9A}},
        {" EXG DP,A", {0x1E, 0xB8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes_of(c.line), c.bytes) << c.line;
}

TEST(AsmInstructionTable, OperandErrors) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {" STA #1", "STA has no immediate mode"},
        {" LEAX $10", "LEAX needs an indexed operand"},
        {" LDA #256", "value 256 does not fit in 8 bits"},
        {" LDA #-256", "value -256 does not fit in 8 bits"},
        {" LDX #$10000", "value 65536 does not fit in 16 bits"},
        {" LDA [,X+]", "indirect mode has only ,R++ and ,--R"},
        {" LDA [,-Y]", "indirect mode has only ,R++ and ,--R"},
        {" LDA ,X+++", "bad auto-increment or decrement"},
        {" LDA 1,X+", "bad auto-increment or decrement"},
        {" LDA ,PC+", "PC cannot be incremented or decremented"},
        {" LDA A,PCR", "PC-relative mode needs a constant offset"},
        {" LDA 1,Z", "bad index register 'Z'"},
        {" LDA <200,X", "offset 200 does not fit in 8 bits"},
        {" LDA [1,X", "missing ']'"},
        {" LDA 1,X)", "unexpected ')' in operand"},
        {" PSHS S", "PSHS cannot stack S"},
        {" PULU U", "PULU cannot stack U"},
        {" PSHS A,Q", "bad register 'Q' in register list"},
        {" PSHS", "missing register list"},
        {" TFR A,X", "registers of different sizes"},
        {" EXG X", "missing ',' between registers"},
        {" TFR A,Q", "bad register 'Q'"},
        {" LDA", "LDA needs an operand"},
        {" LDA #", "missing expression"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_error(c.line), std::string("source.asm:1: error: ") + c.message) << c.line;
}

} // namespace
