// The dialect of OS-9 and Motorola sources: the pragmas, block-local
// labels, ^ and !, a written 0 offset, definitions that cannot be
// evaluated, .NAME constants, and the limits that keep hostile sources
// from crashing the assembler.
#include <map>
#include <string>

#include "assemble.h"

namespace {

AssemblerOptions with_pragmas(const std::string& list) {
    AssemblerOptions options;
    std::string problem;
    if (!list.empty()) {
        EXPECT_TRUE(options.pragmas.apply(list, problem)) << problem;
    }
    return options;
}

std::string warning_texts(const Assembly& assembly) {
    std::string text;
    for (const Diagnostic& diagnostic : assembly.warnings)
        text += diagnostic.text() + "\n";
    return text;
}

// Each example of the rules, with the pragma it needs ("" for none).
TEST(AsmDialect, ExamplesToBytes) {
    struct Case {
        const char* pragmas;
        const char* source;
        Bytes bytes;
    } cases[] = {
        {"condundefzero", " ifne GUARD.D-1\nGUARD.D set 1\n fcb 1\n endc\n", {0x01}},
        {"condundefzero", " ifne H6309\n fcb 1\n else\n fcb 2\n endc\n", {0x02}},
        // the guard of a definition file included twice, written out
        {"condundefzero",
         " ifne G.D-1\nG.D set 1\n fcb 1\n endc\n ifne G.D-1\nG.D set 1\n fcb 1\n endc\n",
         {0x01}},
        {"nosymbolcase", "Val equ 5\n fcb VAL,val\n", {0x05, 0x05}},
        {"pcaspcr", "msg fcb 0\n leax msg,pc\n", {0x00, 0x30, 0x8C, 0xFC}},
        {"", "msg fcb 0\n leax msg,pc\n", {0x00, 0x30, 0x8C, 0x00}}, // the offset itself
        {"noforwardrefmax", " leax msg,pcr\nmsg fcb 0\n", {0x30, 0x8C, 0x00, 0x00}},
        {"noforwardrefmax", " lda fwd\nfwd equ $10\n", {0x96, 0x10}},
        {"noforwardrefmax", " lda fwd,x\nfwd equ 2\n", {0xA6, 0x02}},
        {"", " lda fwd\nfwd equ $10\n", {0xB6, 0x00, 0x10}}, // the long form as before
        {"", " lda fwd,x\nfwd equ 2\n", {0xA6, 0x89, 0x00, 0x02}},
        {"", " bra a@\na@ nop\n\na@ bra a@\n", {0x20, 0x00, 0x12, 0x20, 0xFE}},
        {"", " ldb #^$40\n", {0xC6, 0xBF}},
        {"", " fcb $04!$80\n", {0x84}},
        {"", " fcb 1!2&3,^0\n", {0x03, 0xFF}}, // ! binds as | does: 1!(2&3)
        {"", " sta 0,u\n", {0xA7, 0x40}},
        {"", " sta ,u\n", {0xA7, 0xC4}},
        {"", "z equ 0\n sta z,u\n sta 1-1,u\n", {0xA7, 0xC4, 0xA7, 0xC4}},
        {"", " lda [0,x]\n", {0xA6, 0x94}}, // no 5-bit indirect form
        // a definition chain that refers forward settles too
        {"", " ldx a\na equ b\nb equ $1234\n", {0xBE, 0x12, 0x34}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes_of(c.source, with_pragmas(c.pragmas)), c.bytes) << c.pragmas << ":\n"
                                                                        << c.source;
}

TEST(AsmDialect, PragmaLinesAndNames) {
    EXPECT_EQ(bytes_of(" pragma nosymbolcase\nVal equ 5\n fcb VAL\n"), (Bytes{5}));
    // "no" + a name turns it off for the lines below
    EXPECT_EQ(first_error(" PRAGMA nosymbolcase,nonosymbolcase\nVal equ 5\n fcb VAL\n"),
              "source.asm:3: error: undefined symbol 'VAL'");
    EXPECT_EQ(bytes_of(" pragma pcaspcr\nm fcb 0\n leax m,pc\n pragma nopcaspcr\n leax 1,pc\n"),
              (Bytes{0x00, 0x30, 0x8C, 0xFC, 0x30, 0x8C, 0x01}));
    EXPECT_EQ(first_error(" pragma newsource\n"),
              "source.asm:1: error: unknown pragma 'newsource' (condundefzero, nosymbolcase, "
              "pcaspcr, noforwardrefmax)");
    EXPECT_EQ(first_error(" pragma\n"), "source.asm:1: error: PRAGMA needs a name");
    Pragmas pragmas;
    std::string problem;
    EXPECT_TRUE(pragmas.apply("CondUndefZero,pcaspcr", problem));
    EXPECT_TRUE(pragmas.cond_undef_zero && pragmas.pc_as_pcr);
    EXPECT_FALSE(pragmas.apply("pcaspcr,", problem));
    EXPECT_EQ(problem, "missing pragma name");
    // Without condundefzero an undefined symbol in a condition stays an error.
    EXPECT_EQ(first_error(" ifne H6309\n endc\n"), "source.asm:1: error: undefined symbol 'H6309'");
}

// Sizes shrink pass after pass until nothing moves: each shrink can bring
// a target into reach of a shorter form further up.
TEST(AsmDialect, ForwardReferencesSettleInPasses) {
    AssemblerOptions options = with_pragmas("noforwardrefmax");
    // LEAX reaches t only once LDA has become direct and LEAX itself short:
    // 3 + 2 + 125 bytes put t at 130, 127 bytes after LEAX.
    Assembly assembly =
        Assembler(options).assemble(" leax t,pcr\n lda f\n zmb 125\nt fcb 9\nf equ $10\n");
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    Bytes expected = {0x30, 0x8C, 0x7F, 0x96, 0x10};
    expected.resize(130, 0);
    expected.push_back(9);
    EXPECT_EQ(assembly.segments.at(0).bytes, expected);
    EXPECT_GE(assembly.passes, 3);
    // One byte more and LEAX needs 16 bits, whatever LDA does.
    EXPECT_EQ(bytes_of(" leax t,pcr\n lda f\n zmb 126\nt fcb 9\nf equ $10\n", options).at(1), 0x8D);
    // A chain of references to labels further down
    EXPECT_EQ(bytes_of(" bra a\n lda b\na lda c\nb equ $20\nc equ $21\n", options),
              (Bytes{0x20, 0x02, 0x96, 0x20, 0x96, 0x21}));
    EXPECT_EQ(Assembler().assemble(" nop\n").passes, 2);
    // 150 uses of a definition that resolves only in the second pass: their
    // errors there are not the result, and are no reason to stop.
    std::string chain;
    Bytes chained;
    for (int i = 0; i < 150; i++) {
        chain += " lda a\n";
        chained.insert(chained.end(), {0xB6, 0x00, 0x05});
    }
    EXPECT_EQ(bytes_of(chain + "a equ b\nb equ 5\n"), chained);
}

TEST(AsmDialect, BlockLocalLabels) {
    // An included file and a macro expansion each have their own block;
    // the block of the lines around them goes on after them.
    std::map<std::string, std::string> files = {{"inc.asm", "a@ fcb 1\n bra a@\n"}};
    AssemblerOptions options;
    options.read_file = [&](const std::string& path, std::string& contents) {
        auto found = files.find(path);
        if (found == files.end()) return FileRead{FileRead::Missing, "No such file or directory"};
        contents = found->second;
        return FileRead{};
    };
    EXPECT_EQ(bytes_of("a@ nop\n include inc.asm\n bra a@\n", options),
              (Bytes{0x12, 0x01, 0x20, 0xFD, 0x20, 0xFA}));
    EXPECT_EQ(bytes_of("m macro\nx? nop\n bra x?\n endm\nx? fcb 7\n m\n m\n bra x?\n"),
              (Bytes{0x07, 0x12, 0x20, 0xFD, 0x12, 0x20, 0xFD, 0x20, 0xF7}));
    // A blank line, even one of blanks, ends a block.
    EXPECT_EQ(first_error("a@ nop\n  \n bra a@\n"), "source.asm:3: error: undefined symbol 'a@'");
    // An '@' label does not start a scope for '.' labels.
    EXPECT_EQ(bytes_of("r nop\nl@ nop\n.x nop\n bra .x\n"), (Bytes{0x12, 0x12, 0x12, 0x20, 0xFD}));
}

TEST(AsmDialect, DefinitionsThatCannotBeEvaluated) {
    const char* source = " ifne 0\nHelpMsg fcc /help/\n endc\nHelpSz equ *-HelpMsg\n nop\n";
    Assembly assembly = Assembler().assemble(source);
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    EXPECT_EQ(warning_texts(assembly), "source.asm:4: warning: 'HelpSz' has no value: undefined "
                                       "symbol 'HelpMsg' (an error where it is used)\n");
    EXPECT_EQ(first_error(std::string(source) + " ldy #HelpSz\n"),
              "source.asm:6: error: symbol 'HelpSz' cannot be evaluated: undefined symbol "
              "'HelpMsg'");
    // used above its definition, and through another definition
    EXPECT_EQ(first_error(" ldy #Twice\n" + std::string(source) + "Twice equ HelpSz*2\n"),
              "source.asm:1: error: symbol 'Twice' cannot be evaluated: undefined symbol "
              "'HelpMsg'");
}

// Motorola's sources name constants .NAME at the top and use them inside
// routines, where other '.' labels are the routine's own.
TEST(AsmDialect, MotorolaDotConstants) {
    const char* source = ".CION    EQU     20\n"
                         ".COUT    EQU     22\n"
                         "VECTAB   EQU     $F000\n"
                         "         ORG     $100\n"
                         "START    JSR     [VECTAB+.CION,PCR]\n"
                         "GETC     LDB     #.CION\n"
                         ".loop    DECB\n"
                         "         BNE     .loop\n"
                         ".BUFSZ   EQU     8\n"
                         "         RTS\n"
                         "PUTC     LDB     #.COUT\n"
                         ".loop    DECB\n"
                         "         BNE     .loop\n"
                         "         LDA     #.BUFSZ\n"
                         "         RTS\n";
    // JSR [,PCR]: $F014 - $104 = $EF10
    EXPECT_EQ(bytes_of(source), (Bytes{0xAD, 0x9D, 0xEF, 0x10, 0xC6, 0x14, 0x5A, 0x26, 0xFD, 0x39,
                                       0xC6, 0x16, 0x5A, 0x26, 0xFD, 0x86, 0x08, 0x39}));
    // A code label starting with '.' stays the routine's own.
    EXPECT_EQ(first_error("A nop\n.x nop\nB bra .x\n"),
              "source.asm:3: error: undefined symbol '.x'");
}

TEST(AsmDialect, MessagesForTypingSlips) {
    Assembly assembly = Assembler().assemble("rts\nLDA #1\nCount: nop\nclr equ 3\n");
    EXPECT_EQ(warning_texts(assembly),
              "source.asm:1: warning: 'rts' in column 1 is a label; indent instructions\n"
              "source.asm:2: warning: 'LDA' in column 1 is a label; indent instructions\n");
    EXPECT_EQ(error_texts(assembly), "source.asm:2: error: unknown instruction '#1'\n");
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {" LDA #'ab'", "character constant 'ab' holds more than one character (FCC takes text)"},
        {" BRA", "BRA needs a branch target"},
        {" LBNE ; comment", "LBNE needs a branch target"},
        {" STA", "STA needs an operand"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_error(c.line), std::string("source.asm:1: error: ") + c.message) << c.line;
    EXPECT_EQ(bytes_of(" LDA #'a'\n LDA #'a\n CMPA #'A-'9\n"),
              (Bytes{0x86, 'a', 0x86, 'a', 0x81, 'A' - '9'}));
}

TEST(AsmDialect, HostileSourcesEndInMessages) {
    struct Case {
        std::string source;
        std::string message;
    } cases[] = {
        {" fcb " + std::string(7000, '(') + "1" + std::string(7000, ')'),
         "source.asm:1: error: expression nested too deeply"},
        {" fcb " + std::string(700000, '-') + "1",
         "source.asm:1: error: line longer than 65536 bytes"},
        {" fcb " + std::string(60000, '-') + "1",
         "source.asm:1: error: expression nested too deeply"},
        {" fcb " + std::string(256, '(') + "1" + std::string(256, ')') + ",^^1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_error(c.source), c.message) << c.source.substr(0, 20);

    // A macro that calls itself twice, 21 levels deep, would be two million
    // expansions: the pass stops at a million lines.
    const char* doubling =
        "d set 0\nm macro\nd set d+1\n ifne d-21\n m\n m\n endc\nd set d-1\n endm\n"
        " m\n";
    EXPECT_EQ(first_error(doubling),
              "source.asm:10: error: more than 1000000 lines in one pass (an "
              "INCLUDE or a macro that calls itself?) (in macro M)");

    // A macro of 3 MB that calls itself holds a copy on each of its levels.
    std::string big = "m macro\n";
    for (int i = 0; i < 3000; i++)
        big += "* " + std::string(1000, 'x') + "\n";
    EXPECT_EQ(first_error(big + " m\n endm\n m\n"),
              "source.asm:3004: error: macro expansions larger than 64 MiB (in macro M)");
    // Arguments that make a line longer than any line may be
    EXPECT_EQ(first_error("m macro\n fcb \\1\\1\\1\n endm\n m " + std::string(30000, '1') + "\n"),
              "source.asm:4: error: line longer than 65536 bytes (in macro M)");
    // ORG 0 and ZMB $FFFF again and again: the pass stops at 16 MiB.
    std::string refills;
    for (int i = 0; i < 300; i++)
        refills += " org 0\n zmb $ffff\n";
    EXPECT_EQ(first_error(refills), "source.asm:514: error: more than 16777216 bytes in one pass");

    std::string many;
    for (int i = 0; i < 1000; i++)
        many += " bad\n";
    Assembly assembly = Assembler().assemble(many);
    ASSERT_EQ(assembly.errors.size(), 101u);
    EXPECT_EQ(assembly.errors[99].text(), "source.asm:100: error: unknown instruction 'BAD'");
    EXPECT_EQ(assembly.errors[100].text(), "source.asm:101: error: too many errors");
}

} // namespace
