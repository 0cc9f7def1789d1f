// The symbol file tavo-asm -s writes: every global symbol with its final
// value, sorted by value then name, local labels left out, and offsets from
// the module's start for OS-9 modules.
#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "asm/symbol_file.h"

namespace {

TEST(SymbolFile, GlobalSymbolsSortedByValueThenName) {
    Assembler assembler;
    // From $0100, LDA takes two bytes, DECA one and BNE two, so DONE is $0105. STEP is set twice,
    // which makes its last value the one to expect.
    Assembly assembly = assembler.assemble("ACIA     EQU     $C000\n"
                                           "STEP     SET     1\n"
                                           "STEP     SET     2\n"
                                           "         ORG     $0100\n"
                                           "START    LDA     #STEP\n"
                                           ".again   DECA\n"
                                           "         BNE     .again\n"
                                           "BEGIN    EQU     START\n"
                                           "DONE     RTS\n"
                                           "         END     START\n");
    // The message is evaluated only when the check fails, so errors[0] is read only for an
    // assembly that is not ok.
    ASSERT_TRUE(assembly.ok()) << assembly.errors[0].text();
    // BEGIN and START share $0100 and are ordered by name, although START is defined first. STEP
    // comes before both because its value 2 is the smallest, and .again is missing as a local
    // label.
    EXPECT_EQ(symbol_file(assembly, OutputFormat::IntelHex), "STEP $0002\n"
                                                             "BEGIN $0100\n"
                                                             "START $0100\n"
                                                             "DONE $0105\n"
                                                             "ACIA $C000\n");
}

TEST(SymbolFile, AnOs9ModuleGivesOffsetsFromItsStart) {
    Assembler assembler;
    // The origin of $1000 must not show in the result, since offsets count from the module's first
    // byte.
    Assembly assembly = assembler.assemble("         ORG     $1000\n"
                                           "         MOD     eom,name,$11,$81,start,size\n"
                                           "size     EQU     .\n"
                                           "name     FCS     /m/\n"
                                           "start    RTS\n"
                                           "         EMOD\n"
                                           "eom      EQU     *\n");
    ASSERT_TRUE(assembly.ok()) << assembly.errors[0].text();
    std::string text = symbol_file(assembly, OutputFormat::Os9Modules);
    // The module header fills 13 bytes, so name is at $000D. Its one character puts start at
    // $000E, the RTS ends at $000F, and the three CRC bytes of EMOD bring eom to $0012.
    EXPECT_NE(text.find("name $000D\n"), std::string::npos) << text;
    EXPECT_NE(text.find("start $000E\n"), std::string::npos) << text;
    EXPECT_NE(text.find("eom $0012\n"), std::string::npos) << text;
}

} // namespace
