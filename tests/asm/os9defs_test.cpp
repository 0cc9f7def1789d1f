// os9defs.inc: the values of the OS-9 names, a module written with them,
// and the same name defined again by a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/asm/assemble.h"

namespace {

// Checks os9defs.inc in several ways. Two tests assemble sources that include it, one with a line
// for each name in the table and one a whole module, and compare the bytes that come out. Another
// reads the file as plain text and looks for repeated values, and the last defines names a second
// time. The options built here put ASM_INCLUDE_DIR on the include path, and each source that
// includes the file is assembled with them.
AssemblerOptions with_defs() {
    AssemblerOptions options;
    options.include_dirs = {ASM_INCLUDE_DIR};
    return options;
}

// Known values of OS-9 Level One, one or more from every group of the file.
const std::pair<const char*, int> known_values[] = {
    {"F$Link", 0x00},    {"F$Load", 0x01},    {"F$Fork", 0x03},    {"F$Wait", 0x04},
    {"F$Chain", 0x05},   {"F$Exit", 0x06},    {"F$Mem", 0x07},     {"F$Send", 0x08},
    {"F$Icpt", 0x09},    {"F$Sleep", 0x0A},   {"F$ID", 0x0C},      {"F$PErr", 0x0F},
    {"F$PrsNam", 0x10},  {"F$CmpNam", 0x11},  {"F$AllBit", 0x13},  {"F$Time", 0x15},
    {"F$CRC", 0x17},     {"F$SRqMem", 0x28},  {"F$SSvc", 0x32},    {"I$Attach", 0x80},
    {"I$Dup", 0x82},     {"I$Create", 0x83},  {"I$Open", 0x84},    {"I$MakDir", 0x85},
    {"I$ChgDir", 0x86},  {"I$Delete", 0x87},  {"I$Seek", 0x88},    {"I$Read", 0x89},
    {"I$Write", 0x8A},   {"I$ReadLn", 0x8B},  {"I$WritLn", 0x8C},  {"I$GetStt", 0x8D},
    {"I$SetStt", 0x8E},  {"I$Close", 0x8F},   {"I$DeletX", 0x90},  {"E$PthFul", 200},
    {"E$BPNum", 201},    {"E$BMode", 203},    {"E$BMID", 205},     {"E$MemFul", 207},
    {"E$UnkSvc", 208},   {"E$EOF", 211},      {"E$FNA", 214},      {"E$BPNam", 215},
    {"E$PNNF", 216},     {"E$CEF", 218},      {"E$MNF", 221},      {"E$NoChld", 226},
    {"E$BMCRC", 232},    {"E$BNam", 235},     {"E$Unit", 240},     {"E$Write", 245},
    {"E$Full", 248},     {"E$DeadLk", 254},   {"SS.Opt", 0},       {"SS.Ready", 1},
    {"SS.Size", 2},      {"SS.Pos", 5},       {"SS.EOF", 6},       {"SS.DevNm", 14},
    {"SS.FD", 15},       {"SS.Attr", 28},     {"SS.ScSiz", 0x26},  {"S$Kill", 0},
    {"S$Wake", 1},       {"S$Abort", 2},      {"S$Intrpt", 3},     {"DT.SCF", 0},
    {"DT.RBF", 1},       {"DT.Pipe", 2},      {"M$ID", 0},         {"M$Size", 2},
    {"M$Name", 4},       {"M$Type", 6},       {"M$Revs", 7},       {"M$Parity", 8},
    {"M$Exec", 9},       {"M$Mem", 0x0B},     {"M$ID1", 0x87},     {"M$ID2", 0xCD},
    {"Prgrm", 0x10},     {"Sbrtn", 0x20},     {"Multi", 0x30},     {"Data", 0x40},
    {"Systm", 0xC0},     {"FlMgr", 0xD0},     {"Drivr", 0xE0},     {"Devic", 0xF0},
    {"Objct", 0x01},     {"ICode", 0x02},     {"ReEnt", 0x80},     {"READ.", 0x01},
    {"WRITE.", 0x02},    {"UPDAT.", 0x03},    {"EXEC.", 0x04},     {"PREAD.", 0x08},
    {"PWRIT.", 0x10},    {"PEXEC.", 0x20},    {"SHARE.", 0x40},    {"DIR.", 0x80},
    {"StdIn", 0},        {"StdOut", 1},       {"StdErr", 2},       {"PD.OPT", 0x20},
    {"PD.DTP", 0x20},    {"PD.UPC", 0x21},    {"PD.BSO", 0x22},    {"PD.DLO", 0x23},
    {"PD.EKO", 0x24},    {"PD.ALF", 0x25},    {"PD.NUL", 0x26},    {"PD.PAU", 0x27},
    {"PD.PAG", 0x28},    {"PD.BSP", 0x29},    {"PD.DEL", 0x2A},    {"PD.EOR", 0x2B},
    {"PD.EOF", 0x2C},    {"PD.RPR", 0x2D},    {"PD.DUP", 0x2E},    {"PD.PSC", 0x2F},
    {"PD.INT", 0x30},    {"PD.QUT", 0x31},    {"PD.BSE", 0x32},    {"PD.OVF", 0x33},
    {"PD.PAR", 0x34},    {"PD.BAU", 0x35},    {"PD.D2P", 0x36},    {"PD.XON", 0x38},
    {"PD.XOFF", 0x39},   {"PD.ATT", 0x33},    {"PD.FD", 0x34},     {"FD.ATT", 0x00},
    {"FD.OWN", 0x01},    {"FD.DAT", 0x03},    {"FD.LNK", 0x08},    {"FD.SIZ", 0x09},
    {"FD.Creat", 0x0D},  {"FD.SEG", 0x10},    {"DIR.NM", 0x00},    {"DIR.FD", 0x1D},
    {"DIR.SZ", 0x20},    {"C$CR", 0x0D},      {"C$LF", 0x0A},      {"C$SPAC", 0x20},
    {"C$BSP", 0x08},     {"C$EOF", 0x1B},     {"C$INTR", 0x03},    {"C$QUIT", 0x05},
    {"C$BELL", 0x07},    {"C$COMA", ','},     {"C$PERD", '.'},     {"C$SLSH", '/'},
};

// The source gets one FDB line for each table entry, in table order, so entry i lands in bytes 2*i
// and 2*i+1, high byte first; E$EOF, 211, comes out as 00 D3.
TEST(AsmOs9Defs, KnownValues) {
    std::string source = " INCLUDE os9defs.inc\n";
    for (auto [name, value] : known_values)
        source += std::string(" FDB ") + name + "\n";
    Bytes bytes = bytes_of(source, with_defs());
    // The size must match before the loop indexes the bytes: a name that gave no word would shift
    // the later pairs and end the array early, hence ASSERT and not EXPECT.
    ASSERT_EQ(bytes.size(), 2 * std::size(known_values));
    for (size_t i = 0; i < std::size(known_values); i++)
        EXPECT_EQ(bytes[2 * i] << 8 | bytes[2 * i + 1], known_values[i].second)
            << known_values[i].first;
}

// Within each family of codes no two names share a value: a copying slip
// in the file shows here even for names the table above does not list.
TEST(AsmOs9Defs, CodesOfOneFamilyAreDistinct) {
    std::ifstream file(std::string(ASM_INCLUDE_DIR) + "/os9defs.inc");
    std::map<std::string, std::map<int, std::string>> families;
    int names = 0;
    std::string row;
    while (std::getline(file, row)) {
        std::istringstream fields(row);
        std::string name, operation, value;
        // A row with fewer than three words leaves the later strings empty, so blank rows drop out
        // at the EQU test below.
        fields >> name >> operation >> value;
        // No prefix here begins another, so the order of the search does not matter: SS.Opt fails
        // on S$ and matches SS. alone. Names such as PD.OVF and PD.ATT, which share $33 in the
        // table above, belong to no listed family.
        static const std::string prefixes[] = {"F$", "I$", "E$", "S$", "SS.", "DT."};
        const std::string* family =
            std::find_if(std::begin(prefixes), std::end(prefixes),
                         [&](const std::string& prefix) { return name.starts_with(prefix); });
        if (operation != "EQU" || family == std::end(prefixes)) continue;
        // A leading $ marks hexadecimal and is cut off before conversion: $0A gives 10, while 211
        // is read as decimal.
        int number = value[0] == '$' ? std::stoi(value.substr(1), nullptr, 16) : std::stoi(value);
        // emplace leaves an existing entry alone, so on a repeated value the entry still holds the
        // earlier name and the message can give both.
        auto [entry, inserted] = families[*family].emplace(number, name);
        EXPECT_TRUE(inserted) << name << " has the value of " << entry->second;
        names++;
    }
    // Rows that do not parse are skipped silently, and a file that cannot be opened gives no rows
    // at all; this lower bound turns both into a failure.
    EXPECT_GE(names, 140) << "names were missed";
}

TEST(AsmOs9Defs, AModuleWrittenWithTheNames) {
    // The two EQU lines after the INCLUDE repeat values the file already gave, $0D and 211, and
    // must be accepted.
    const char source[] = " INCLUDE os9defs.inc\n"
                          "C$CR EQU $0D the program's own, the same value\n"
                          "E$EOF EQU 211\n"
                          " MOD eom,name,Prgrm+Objct,ReEnt+1,start,size\n"
                          "opts RMB 32\n"
                          "size EQU .\n"
                          "name FCS /echo/\n"
                          "start LEAX opts,U\n"
                          " LDA #StdIn\n"
                          " LDB #SS.Opt\n"
                          " OS9 I$GetStt\n"
                          " BCS done\n"
                          " LDA PD.EKO-PD.OPT,X\n"
                          " CMPA #C$CR\n"
                          " LDA #READ.+PREAD.\n"
                          " CMPB #E$EOF\n"
                          " LDD M$Exec,X\n"
                          " LDB #DIR.SZ\n"
                          " CLRB\n"
                          "done OS9 F$Exit\n"
                          " EMOD\n"
                          "eom EQU *\n";
    Assembly assembly = Assembler(with_defs()).assemble(source);
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    ASSERT_EQ(assembly.modules.size(), 1u);
    const Bytes& module = assembly.modules[0];
    // Prgrm+Objct is $10+$01, and the byte after it is ReEnt+1, $80+$01.
    EXPECT_EQ(module[6], 0x11);
    EXPECT_EQ(module[7], 0x81);
    // Skips the 13 header bytes and the four of the name echo, and drops the three CRC bytes at
    // the end; the 32 bytes of opts are data space and take no room in the module.
    const Bytes code(module.begin() + 17, module.end() - 3);
    // BCS jumps over the 13 bytes from LDA to CLRB, hence $0D, and PD.EKO-PD.OPT is $24-$20, the
    // offset 4 in LDA.
    EXPECT_EQ(code, (Bytes{0x30, 0xC4,             // LEAX opts,U (offset 0)
                           0x86, 0x00,             // LDA #StdIn
                           0xC6, 0x00,             // LDB #SS.Opt
                           0x10, 0x3F, 0x8D,       // OS9 I$GetStt
                           0x25, 0x0D,             // BCS done
                           0xA6, 0x04,             // LDA 4,X
                           0x81, 0x0D,             // CMPA #C$CR
                           0x86, 0x09,             // LDA #READ.+PREAD.
                           0xC1, 0xD3,             // CMPB #E$EOF
                           0xEC, 0x09,             // LDD M$Exec,X
                           0xC6, 0x20,             // LDB #DIR.SZ
                           0x5F,                   // CLRB
                           0x10, 0x3F, 0x06}));    // OS9 F$Exit
}

TEST(AsmOs9Defs, ADifferentValueIsStillAnError) {
    EXPECT_EQ(first_error(" INCLUDE os9defs.inc\nC$CR EQU 10", with_defs()),
              "source.asm:2: error: symbol 'C$CR' is already defined");
    // A label at the address its name already has repeats the value too.
    EXPECT_EQ(first_error("X EQU 5\nX EQU 5\nY EQU 2\n ORG 2\nY NOP"), "");
    // The value is the same here, but repeating it with SET after EQU is still refused.
    EXPECT_EQ(first_error("Z EQU 5\nZ SET 5"), "source.asm:2: error: symbol 'Z' is already defined");
}

} // namespace
