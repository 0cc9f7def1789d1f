// A monitor program in the style of the 6850 ROM monitors of its time,
// assembled from monitor.asm: SETDP-less '<' addressing, relative ORGs, a
// command table of label-* offsets (one wrapping across the end of memory),
// FCC/FCS strings, SWI and CWAI. The expected bytes were worked out by hand
// from the processor's opcode map, branch by branch; a few are explained.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "tests/asm/assemble.h"

namespace {

struct Row {
    uint16_t address;
    const char* bytes; // hexadecimal pairs
};

// Notes on a few rows:
//   COLD     CLR <TICKS: 0F 7F, TICKS = $7F7F is defined at the very end.
//   DISPAT   JMP D,Y: 6E AB (postbyte $8B for D,R with Y's bits $20).
//   GETHEX   ASL <HEXVAL+1: 08 03; LDD <HEXVAL: DC 02, all in page $7F.
//   CMDGO    JSR [CURADR]: AD 9F 7F 00, extended indirect.
//   CMDTAB   HELP-* = $1000 - $E1BB = -53691, wrapped $2E45.
//   HELP     LBRA PUTSTR from $1007 to $E071: $D06A, modulo 65536.
const Row expected_rows[] = {
    {0xE000, "7E E0 0F 7E E0 57 7E E0 66 7E E0 71 7E E0 89"}, // entry points
    {0xE00F, // COLD
     "10 CE 7F 00 86 7F 1F 8B 86 03 B7 C0 00 86 15 B7 C0 00 0F 7F 30 8D 01 9A "
     "8D 48"},
    {0xE029, "30 8D 01 A0 8D 42 17 00 75 17 00 B9 A6 80 27 F0 8D 02 20 EC"}, // LOOP
    {0xE03D, "31 8D 01 67 6D A4 27 0C A1 A0 27 04 31 22 20 F4 EC A4 6E AB"}, // DISPAT
    {0xE051, "30 8D 01 7A 20 1A"}, // WHAT
    {0xE057, "34 02 B6 C0 00 85 02 27 F9 35 02 B7 C0 01 39"}, // PUTCH
    {0xE066, "B6 C0 00 85 01 27 F9 B6 C0 01 39"}, // GETCH
    {0xE071, "A6 80 2B 04 8D E0 20 F8 84 7F 20 DA"}, // PUTSTR
    {0xE07D, "86 0D 8D D6 86 0A 20 D2"}, // CRLF
    {0xE085, "86 20 20 CE"}, // OUTSP
    {0xE089, "34 02 44 44 44 44 8D 02 35 02"}, // OUT2H
    {0xE093, "84 0F 8B 30 81 39 23 BC 8B 07 20 B8"}, // OUTNIB
    {0xE09F, "34 04 8D E6 35 02 20 E2"}, // OUT4H
    {0xE0A7, // GETLIN
     "8E 7F 08 8D BA 81 FF 10 27 00 ED 81 0A 27 30 81 0D 27 2C 81 08 27 15 8C "
     "7F 27 24 E7 81 61 25 06 81 7A 22 02 80 20 A7 80 8D 86 20 D7 8C 7F 08 27 "
     "D2 30 1F 31 8D 00 F4 1E 12 8D 8F 1E 12 20 C4 6F 84 8D 93 8E 7F 08 39"},
    {0xE0EE, "A6 80 81 20 27 FA 30 1F 39"}, // SKIPSP
    {0xE0F7, // GETHEX
     "8D F5 0F 02 0F 03 0F 04 A6 84 80 30 25 21 81 09 23 0A 80 07 81 0A 25 17 "
     "81 0F 22 13 C6 04 08 03 09 02 5A 26 F9 9A 03 97 03 0C 04 30 01 20 D9 DC "
     "02 0D 04 27 03 1C FE 39 1A 01 39"},
    {0xE132, "30 8D 00 99 16 FF 38"}, // BADARG
    {0xE139, // CMDMEM
     "8D BC 25 F5 DD 00 1F 02 17 FF 5B 86 3A 17 FF 0E C6 10 D7 04 17 FF 35 A6 "
     "A0 17 FF 34 0A 04 26 F4 10 9F 00 16 FF 1E"},
    {0xE15F, "8D 96 25 CF 1F 02 8D 90 25 C9 E7 A4 39"}, // CMDSET
    {0xE16C, "8D 89 25 C2 DD 00 AD 9F 7F 00 39"}, // CMDGO
    {0xE177, // CMDSUM
     "17 FF 7D 25 B6 1F 02 17 FF 76 25 AF 1F 01 CC 00 00 30 84 27 08 EB A0 89 "
     "00 30 1F 26 F8 17 FF 08 16 FE E3"},
    {0xE19A, "3F 39"}, // CMDREG
    {0xE19C, "3C EF 39"}, // CMDWAI
    {0xE19F, "30 8D 00 32 17 FE CB 1F 81"}, // CMDQUIT
    {0xE1A8, // CMDTAB
     "4D FF 90 53 FF B3 47 FF BD 58 FF C5 52 FF E5 57 FF E4 48 2E 45 51 FF E1 "
     "00"},
    {0xE1C1, "54 41 56 4D 4F 4E 20 31 2E 30 0D 8A"}, // BANNER
    {0xE1CD, "3E A0"}, // PROMPT
    {0xE1CF, "3F 0D 8A"}, // QMARK
    {0xE1D2, "08 20 88"}, // RUBOUT
    {0xE1D5, "42 59 45 0D 8A"}, // BYEMSG
    {0xE1EA, // SWIENT
     "30 8D 00 1F 17 FE 80 EC 6A 17 FE A9 17 FE 78 1F 40 C3 00 0C 17 FE 9E 17 "
     "FE 6D A6 63 17 FE 80 17 FE 71 3B"},
    {0xE20D, "50 43 BD"}, // PCNAME
    {0xE210, "20 53 BD"}, // SNAME
    {0xE213, "20 44 50 BD"}, // DPNAME
    {0xE217, "0C 7F B6 C0 00"}, // IRQENT
    {0xE21C, "3B"}, // RTIONLY
    {0x1000, "30 8D 00 03 16 D0 6A"}, // HELP
    {0xFFF2, "E2 1C E2 1C E2 1C E2 17 E1 EA E0 0F E0 0F"}, // vectors
};

const char help_text[] = "M AAAA       SHOW 16 BYTES\r\n"
                         "S AAAA BB    STORE\r\n"
                         "G AAAA       CALL\r\n"
                         "X AAAA NNNN  SUM\r\n"
                         "R W H Q\r\n";

std::map<uint16_t, uint8_t> expected_memory() {
    std::map<uint16_t, uint8_t> memory;
    for (const Row& row : expected_rows) {
        std::istringstream pairs(row.bytes);
        std::string pair;
        uint16_t address = row.address;
        while (pairs >> pair)
            memory[address++] = static_cast<uint8_t>(std::stoi(pair, nullptr, 16));
    }
    std::string help = help_text;
    help.back() |= '\x80'; // the last LF ends the string for PUTSTR
    for (size_t i = 0; i < help.size(); i++)
        memory[static_cast<uint16_t>(0x1007 + i)] = static_cast<uint8_t>(help[i]);
    return memory;
}

TEST(AsmMonitor, AssemblesToTheBytesWorkedOutByHand) {
    std::string source;
    ASSERT_EQ(read_host_file(MONITOR_SOURCE, source).status, FileRead::Read);
    Assembly assembly = Assembler().assemble(source, "monitor.asm");
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    EXPECT_TRUE(assembly.warnings.empty());
    std::map<uint16_t, uint8_t> memory;
    for (const Segment& segment : assembly.segments)
        for (size_t i = 0; i < segment.bytes.size(); i++)
            memory[static_cast<uint16_t>(segment.address + i)] = segment.bytes[i];
    std::map<uint16_t, uint8_t> expected = expected_memory();
    EXPECT_EQ(memory.size(), expected.size());
    for (const auto& [address, byte] : expected) {
        auto found = memory.find(address);
        if (found == memory.end())
            ADD_FAILURE() << "no byte at $" << hex_digits(address);
        else if (found->second != byte)
            ADD_FAILURE() << "at $" << hex_digits(address) << ": $" << std::hex
                          << int(found->second) << ", expected $" << int(byte);
    }
    for (const auto& [address, byte] : memory)
        EXPECT_TRUE(expected.contains(address)) << "unexpected byte at $" << hex_digits(address);
    EXPECT_EQ(assembly.start_address(), 0xE00F);
    // The variables: ORG *+3 leaves LINBUF at $7F08, and nothing is emitted there.
    EXPECT_NE(assembly.listing.find("LINBUF                  $7F08"), std::string::npos);
    EXPECT_NE(assembly.listing.find("TICKS                   $7F7F"), std::string::npos);
}

} // namespace
