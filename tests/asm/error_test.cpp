// Error messages for bad lines: "file:line: error: message", one per line,
// every bad line reported, and nothing produced.
#include <gtest/gtest.h>

#include <string>

#include "tests/asm/assemble.h"

namespace {

TEST(AsmErrors, OneMessagePerBadLine) {
    struct Case {
        const char* source;
        // An empty text means that the source must assemble without error, because first_error
        // returns "" then.
        const char* error;
    } cases[] = {
        {" NOP\n LDA UNDEFINED", "source.asm:2: error: undefined symbol 'UNDEFINED'"},
        {" FCB 1/0", "source.asm:1: error: division by zero"},
        {" FCB 256", "source.asm:1: error: value 256 does not fit in 8 bits"},
        {" FDB -65536", "source.asm:1: error: value -65536 does not fit in 16 bits"},
        {" FCB 1,", "source.asm:1: error: missing expression"},
        {" FCB 1 2", ""}, // the 2 is comment
        {" FCB 1;2", ""},
        {" FCB (1", "source.asm:1: error: missing ')'"},
        {" FCC /abc", "source.asm:1: error: missing closing /"},
        {" FCC /abc/,13", "source.asm:1: error: unexpected ',' after the string"},
        {" FCS //", "source.asm:1: error: FCS needs at least one character"},
        {" FCC", "source.asm:1: error: missing string"},
        {" ORG LATER\nLATER EQU 1",
         "source.asm:1: error: ORG's address must not use a symbol defined further down"},
        {" RMB N\nN EQU 1",
         "source.asm:1: error: RMB's count must not use a symbol defined further down"},
        {" IFEQ N\n ENDC\nN EQU 0",
         "source.asm:1: error: a condition must not use a symbol defined further down"},
        {" ORG $10000", "source.asm:1: error: ORG address out of range: 65536"},
        {" RMB -1", "source.asm:1: error: RMB count out of range: -1"},
        {" SETDP 256", "source.asm:1: error: SETDP page out of range: 256"},
        {" FILL 1", "source.asm:1: error: FILL needs value,count"},
        {" EQU 5", "source.asm:1: error: EQU needs a label"},
        {" IFNE 1", "source.asm:1: error: IF without ENDC"},
        {" ELSE", "source.asm:1: error: ELSE without IF"},
        {" ENDC", "source.asm:1: error: ENDC without IF"},
        {" IF 1\n ELSE\n ELSE\n ENDC", "source.asm:3: error: second ELSE for one IF"},
        {" IFDEF 12\n ENDC", "source.asm:1: error: IFDEF needs a symbol name"},
        {"M MACRO\n NOP", "source.asm:1: error: MACRO without ENDM"},
        {" ENDM", "source.asm:1: error: ENDM without MACRO"},
        {" MACRO\n ENDM", "source.asm:1: error: MACRO needs a name in the label field"},
        {"lda MACRO\n ENDM", "source.asm:1: error: macro name 'lda' is an instruction"},
        {"M MACRO\n ENDM\nM MACRO\n ENDM", "source.asm:3: error: macro 'M' is already defined"},
        {"M MACRO\nN MACRO\n ENDM", "source.asm:2: error: MACRO inside a MACRO definition"},
        {"M MACRO\n M\n ENDM\n M",
         "source.asm:4: error: macro calls nested too deeply (in macro M)"},
        {"M MACRO\n LDA #\\1\n ENDM\n NOP\n M 300",
         "source.asm:5: error: value 300 does not fit in 8 bits (in macro M)"},
        {" M 1,2,3,4,5,6,7,8,9,10\nM MACRO\n ENDM", "source.asm:1: error: unknown instruction 'M'"},
        {"M MACRO\n ENDM\n M 1,2,3,4,5,6,7,8,9,10",
         "source.asm:3: error: more than 9 macro arguments"},
        {" INCLUDE", "source.asm:1: error: missing file name"},
        {"a.b NOP\nC:D NOP", "source.asm:2: error: unknown instruction 'D'"},
        {"", ""},
    };
    // A case runs in an assembler of its own, so symbols and macros of one row cannot reach the
    // next. The source is printed on failure to tell which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(first_error(c.source), c.error) << c.source;
}

// A message quotes the source; bytes outside printable ASCII are escaped.
TEST(AsmErrors, UnprintableBytesAreEscaped) {
    using namespace std::string_literals;
    // The literal is split after \x7F because E and F are hex digits and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(first_error("\x7F" "ELF\x02\x01\x01"s),
              "source.asm:1: error: bad label '\\x7FELF\\x02\\x01\\x01'");
    // The s suffix keeps the length, so the zero byte does not cut the string short. The
    // instruction name is quoted in capitals, t as T and m as M, while the other bytes become \x
    // and two hex digits.
    EXPECT_EQ(first_error(" \xC3\xA9t\x00\x1B[0m"s),
              "source.asm:1: error: unknown instruction '\\xC3\\xA9T\\x00\\x1B[0M'");
    EXPECT_EQ(first_error(" FCB 1\t\x80"s), "") << "a comment is not quoted";
    // The tilde, $7E, is the last character left as it is; $7F and the tab are escaped. A
    // backslash in the source is not doubled.
    EXPECT_EQ(escaped_text("a\\b ~\x7F\t"), "a\\b ~\\x7F\\x09");
}

TEST(AsmErrors, EveryBadLineIsReportedAndNothingIsProduced) {
    Assembly assembly = Assembler().assemble(" ORG $100\n"
                                             "START LDA #1000\n"
                                             " NOP\n"
                                             " BRA NOWHERE\n"
                                             " STA #1\n"
                                             "START NOP\n");
    // The exact count shows that one bad line does not bring further errors on others; the texts
    // below must come in source order.
    ASSERT_EQ(assembly.errors.size(), 4u) << error_texts(assembly);
    EXPECT_EQ(error_texts(assembly), "source.asm:2: error: value 1000 does not fit in 8 bits\n"
                                     "source.asm:4: error: undefined symbol 'NOWHERE'\n"
                                     "source.asm:5: error: STA has no immediate mode\n"
                                     "source.asm:6: error: symbol 'START' is already defined\n");
    // With errors the listing stays empty, even for the lines that were good.
    EXPECT_EQ(assembly.listing, "");
}

} // namespace
