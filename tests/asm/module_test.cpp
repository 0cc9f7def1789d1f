// OS-9 modules: the header, its parity, the CRC as the runner computes it,
// the data counter, several modules, and the module errors.
#include <gtest/gtest.h>

#include <string>

#include "asm/output.h"
#include "os9/module_format/module_format.h"
#include "tests/asm/assemble.h"

namespace {

// The CRC accumulator over a whole valid module, its CRC included.
constexpr uint32_t valid_module_crc = 0x800FE3;

// The two RMB lines advance only the data counter, so size is 80 + 2 = 82 while name stays at
// offset 13, right behind the header. The label eom stands after EMOD so that the size given to
// MOD includes the three CRC bytes. MOD uses all its labels before they are defined.
const char hello_module[] = "         MOD     eom,name,$11,$81,start,size\n"
                            "buffer   RMB     80\n"
                            "count    RMB     2\n"
                            "size     EQU     .\n"
                            "name     FCS     /Hello/\n"
                            "start    LEAX    message,pcr\n"
                            "         LDY     #msglen\n"
                            "         LDA     #1\n"
                            "         OS9     $8C\n"
                            "         CLRB\n"
                            "         OS9     $06\n"
                            "message  FCC     /Hi/\n"
                            "         FCB     $0D\n"
                            "msglen   EQU     *-message\n"
                            "         EMOD\n"
                            "eom      EQU     *\n";

// Words are stored high byte first. The at() calls throw on a module that is too short instead of
// reading past its end.
uint16_t word_at(const Bytes& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) << 8 | bytes.at(offset + 1));
}

// A failed ASSERT in here returns from this helper only; the calling test goes on.
void expect_valid_module(const Bytes& module) {
    // The smallest module is a 9-byte header plus 3 CRC bytes; the fixed and end-relative indexes
    // below depend on this check.
    ASSERT_GE(module.size(), 12u);
    EXPECT_EQ(module[0], 0x87);
    EXPECT_EQ(module[1], 0xCD);
    EXPECT_EQ(word_at(module, 2), module.size());
    uint8_t parity = 0;
    // Parity covers the eight bytes before it, sync bytes and size included, so a change to any of
    // them also changes byte 8.
    for (int i = 0; i < 8; i++)
        parity ^= module[i];
    // The complement is computed as an int with its upper bits set, so it must be cut to a byte
    // before comparing.
    EXPECT_EQ(module[8], static_cast<uint8_t>(~parity)) << "header parity";
    EXPECT_EQ(crc24(0xFFFFFF, module.data(), module.size()), valid_module_crc);
    // The stored CRC is the complement of the accumulator over everything but the last three
    // bytes. The mask drops the top byte, which the complement sets in a 32-bit value.
    uint32_t crc = ~crc24(0xFFFFFF, module.data(), module.size() - 3) & 0xFFFFFF;
    EXPECT_EQ(module[module.size() - 3], crc >> 16);
    EXPECT_EQ(module[module.size() - 2], (crc >> 8) & 0xFF);
    EXPECT_EQ(module[module.size() - 1], crc & 0xFF);
}

TEST(AsmModule, HeaderParityAndCrc) {
    Assembly assembly = Assembler().assemble(hello_module);
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    ASSERT_EQ(assembly.modules.size(), 1u);
    const Bytes& module = assembly.modules[0];
    expect_valid_module(module);
    // The 17 code bytes are LEAX 4, LDY 4, LDA 2, OS9 3, CLRB 1 and OS9 3, which makes 41 in all.
    EXPECT_EQ(module.size(), 13u + 5 + 17 + 3 + 3) << "header, name, code, message, CRC";
    EXPECT_EQ(word_at(module, 4), 13) << "the name follows the header: RMB emits nothing";
    // FCS marks the end of a string by setting bit 7 of its last character: 'o' is $6F and becomes
    // $EF.
    EXPECT_EQ(std::string(module.begin() + 13, module.begin() + 18), "Hell\xEF");
    EXPECT_EQ(module[6], 0x11);
    EXPECT_EQ(module[7], 0x81);
    EXPECT_EQ(word_at(module, 9), 18) << "entry offset";
    EXPECT_EQ(module[18], 0x30) << "LEAX at the entry";
    EXPECT_EQ(word_at(module, 11), 82) << "permanent storage: the data counter";
    // LEAX message,pcr refers forward: a 16-bit offset. message is at
    // 18 + 17 = 35, the instruction after LEAX at 22.
    EXPECT_EQ((Bytes(module.begin() + 19, module.begin() + 22)), (Bytes{0x8D, 0x00, 35 - 22}));
    // The first OS9 call follows LEAX, LDY and LDA: 18 + 4 + 4 + 2 = 28.
    EXPECT_EQ((Bytes(module.begin() + 28, module.begin() + 31)), (Bytes{0x10, 0x3F, 0x8C}));
    Rendered rendered = render(assembly, OutputFormat::Os9Modules, "hello.asm", "hello");
    ASSERT_FALSE(rendered.error);
    EXPECT_EQ(rendered.data, std::string(module.begin(), module.end()));
}

// The second module's name offset of 9 shows that the location counter starts again at 0 with each
// MOD.
TEST(AsmModule, ModulesBackToBackAndShortHeaders) {
    Assembly assembly = Assembler().assemble(" MOD end1,name1,$11,$81,entry1,0\n"
                                             "name1 FCS /One/\n"
                                             "entry1 RTS\n"
                                             " EMOD\n"
                                             "end1 EQU *\n"
                                             " MOD end2,name2,$40,$01\n"
                                             "name2 FCS /Two/\n"
                                             " FDB end1\n"
                                             " ORG 8\n"
                                             "var RMB 1\n"
                                             " FCB var\n"
                                             " EMOD\n"
                                             "end2 EQU *\n");
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    ASSERT_EQ(assembly.modules.size(), 2u);
    expect_valid_module(assembly.modules[0]);
    expect_valid_module(assembly.modules[1]);
    const Bytes& data_module = assembly.modules[1];
    EXPECT_EQ(word_at(data_module, 4), 9) << "a 4-operand header has 9 bytes";
    // The FDB follows the 9-byte header and the 3-byte name, at offset 12. It holds end1, which
    // keeps its value from the first module, where it equals that module's size.
    EXPECT_EQ(word_at(data_module, 12), assembly.modules[0].size());
    // The FCB lands at 14, directly after the FDB, so ORG 8 has moved var but not the place where
    // bytes go.
    EXPECT_EQ(data_module[14], 8) << "ORG in a module sets the data counter";
    Rendered rendered = render(assembly, OutputFormat::Os9Modules, "two.asm", "two");
    std::string expected(assembly.modules[0].begin(), assembly.modules[0].end());
    expected.append(data_module.begin(), data_module.end());
    EXPECT_EQ(rendered.data, expected);
}

TEST(AsmModule, Errors) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {" MOD 20,0,$11,$81,0,0\n EMOD",
         "source.asm:2: error: the module has 16 bytes but MOD gives its size as 20"},
        {" NOP\n MOD 16,0,$11,$81,0,0\n NOP", "source.asm:2: error: MOD without EMOD"},
        {" EMOD", "source.asm:1: error: EMOD without MOD"},
        {" MOD 1,2,3", "source.asm:1: error: MOD takes "
                       "size,name,type/language,attributes/revision[,entry,storage]"},
        {" MOD e,0,$11,$81,0,0\n MOD e,0,$11,$81,0,0\n EMOD\ne EQU *",
         "source.asm:2: error: MOD inside a module (EMOD missing)"},
        {" MOD e,0,$111,$81,0,0\n EMOD\ne EQU *",
         "source.asm:1: error: value 273 does not fit in 8 bits"},
    };
    // In the first case the 16 bytes are a 13-byte header and 3 CRC bytes. The size can be checked
    // only once the module is complete, so the error names the EMOD line.
    for (const Case& c : cases)
        EXPECT_EQ(first_error(c.source), c.error) << c.source;

    // A byte after EMOD is no error to the assembler itself; only rendering in the os9 format
    // rejects it, and the message still names its source line.
    Assembly outside = Assembler().assemble(" MOD e,0,$11,$81,0,0\n EMOD\ne FCB 1\n");
    ASSERT_TRUE(outside.ok()) << error_texts(outside);
    Rendered rendered = render(outside, OutputFormat::Os9Modules, "x.asm", "x");
    ASSERT_TRUE(rendered.error);
    EXPECT_EQ(rendered.error->text(),
              "source.asm:3: error: byte outside a module in the os9 format");
    // No single line is at fault here, so the message carries just the source name passed to
    // render.
    Assembly none = Assembler().assemble(" NOP\n");
    rendered = render(none, OutputFormat::Os9Modules, "x.asm", "x");
    ASSERT_TRUE(rendered.error);
    EXPECT_EQ(rendered.error->text(), "x.asm: error: no module (MOD ... EMOD) for the os9 format");
}

// The call number is a single byte after $10 $3F, which is why 256 is refused.
TEST(AsmModule, Os9ServiceCall) {
    EXPECT_EQ(bytes_of(" OS9 $8C\nF$Exit EQU 6\n OS9 F$Exit"),
              (Bytes{0x10, 0x3F, 0x8C, 0x10, 0x3F, 0x06}));
    EXPECT_EQ(first_error(" OS9 256"), "source.asm:1: error: value 256 does not fit in 8 bits");
}

} // namespace
