// Source format and directives: labels, comments, data, origins, symbols,
// local labels, conditional assembly, macros, INCLUDE and the listing.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "tests/asm/assemble.h"

namespace {

TEST(AsmDirectives, Data) {
    // A byte operand may be signed or unsigned: -1 gives $FF and -128 gives $80, the lowest value
    // that fits.
    EXPECT_EQ(bytes_of(" FCB 1,$FF,-1,'A,-128"), (Bytes{1, 0xFF, 0xFF, 'A', 0x80}));
    EXPECT_EQ(bytes_of(" FDB $1234,-2,'A"), (Bytes{0x12, 0x34, 0xFF, 0xFE, 0x00, 'A'}));
    // The first character is the delimiter, whatever it is. With ! around it a semicolon is text
    // and starts no comment, and an empty string gives no bytes.
    EXPECT_EQ(bytes_of(" FCC /a b/\n FCC \"x\"\n FCC !;!\n FCC //"),
              (Bytes{'a', ' ', 'b', 'x', ';'}));
    // FCS marks the end of its text by setting the high bit of the last character, so a
    // one-character string is nothing but its marked end.
    EXPECT_EQ(bytes_of(" FCS /Shell/"), (Bytes{'S', 'h', 'e', 'l', 'l' | 0x80}));
    EXPECT_EQ(bytes_of(" FCS 'x'"), (Bytes{'x' | 0x80}));
    EXPECT_EQ(bytes_of(" ZMB 3\n FILL $E5,2\n ZMB 0"), (Bytes{0, 0, 0, 0xE5, 0xE5}));
}

TEST(AsmDirectives, OriginsAndStorage) {
    // A1 takes $100 and BUF reserves $101 to $103, so A2 lies at $104 and its *-$100 gives 4. The
    // FDB then stores the three addresses, high byte first.
    Assembly assembly = Assembler().assemble(" ORG $100\n"
                                             "A1 FCB 1\n"
                                             "BUF RMB 3\n"
                                             "A2 FCB *-$100\n"
                                             " ORG $200\n"
                                             "A3 FDB A1,BUF,A2\n"
                                             " END A2\n"
                                             " FCB 99 after END: ignored\n");
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    // RMB reserves space without giving bytes, so it splits the code after the first ORG in two;
    // with the second ORG that makes three segments.
    ASSERT_EQ(assembly.segments.size(), 3u);
    EXPECT_EQ(assembly.segments[0].address, 0x100);
    EXPECT_EQ(assembly.segments[0].bytes, (Bytes{1}));
    EXPECT_EQ(assembly.segments[1].address, 0x104);
    EXPECT_EQ(assembly.segments[1].bytes, (Bytes{0x04}));
    EXPECT_EQ(assembly.segments[2].address, 0x200);
    EXPECT_EQ(assembly.segments[2].bytes, (Bytes{0x01, 0x00, 0x01, 0x01, 0x01, 0x04}));
    // END's operand names the start address, here A2, which is neither the first byte nor the
    // start of the last segment.
    EXPECT_EQ(assembly.start_address(), 0x104);
    // Without END's operand the program starts at its first byte.
    EXPECT_EQ(Assembler().assemble(" RMB 5\n ORG $300\n NOP\n END").start_address(), 0x300);
    // RMB may run exactly to the end of memory, code may not pass it.
    EXPECT_EQ(first_error(" ORG $FFFF\n RMB 1\n NOP"), "source.asm:3: error: code beyond $FFFF");
    // The word fills $FFFE and $FFFF, the last two bytes of memory, and must still be accepted.
    EXPECT_EQ(bytes_of(" ORG $FFFE\n FDB 1"), (Bytes{0, 1}));
}

TEST(AsmDirectives, EquSetAndSymbolCase) {
    // Symbols differ by case, so these are two definitions and not a duplicate.
    EXPECT_EQ(bytes_of("ten EQU 10\nTEN EQU 20\n FCB ten,TEN"), (Bytes{10, 20}));
    // A use of a SET symbol takes the value in force at its line: 1 at the first FCB, 2 after n is
    // raised.
    EXPECT_EQ(bytes_of("n SET 1\n FCB n\nn SET n+1\n FCB n"), (Bytes{1, 2}));
    // EQU may refer forward; the value is right in pass 2.
    EXPECT_EQ(bytes_of("TOTAL EQU LAST-FIRST\nFIRST FCB TOTAL,0\nLAST"), (Bytes{2, 0}));
    // SET may change a symbol that SET made, but not one that EQU has fixed.
    EXPECT_EQ(first_error("n EQU 1\nn SET 2"),
              "source.asm:2: error: symbol 'n' is already defined");
    EXPECT_EQ(first_error("X1 NOP\nX1 NOP"), "source.asm:2: error: symbol 'X1' is already defined");
    AssemblerOptions options;
    // A symbol given in the options acts as if defined before the first line. The source may
    // define it again with the same value, as the last case does; a different value is an error
    // that names the command line.
    options.defines = {{"ACIA", 0xC000}};
    EXPECT_EQ(bytes_of(" FDB ACIA+1", options), (Bytes{0xC0, 0x01}));
    EXPECT_EQ(first_error("ACIA EQU 1", options),
              "source.asm:1: error: symbol 'ACIA' is already defined on the command line");
    EXPECT_EQ(bytes_of("ACIA EQU $C000 the same value\n FDB ACIA", options), (Bytes{0xC0, 0x00}));
}

TEST(AsmDirectives, LabelsAndComments) {
    // The addresses show what took space: ONE is 0, TWO 1, THREE 2 with six bytes of data, FOUR 8
    // and FIVE 10, the last byte. FOUR stands alone and takes the address of the next line. Tabs
    // separate fields as blanks do, and a carriage return before the line end is ignored.
    EXPECT_EQ(bytes_of("* comment line\n"
                       "; another\n"
                       "   * indented comment\n"
                       "\n"
                       "ONE: NOP ; comment\n"
                       "TWO NOP comment after an inherent instruction\n"
                       "  THREE: FDB ONE,TWO,THREE the rest is comment\n"
                       "FOUR\n"
                       " FDB FOUR\n"
                       "FIVE:\tFCB\t5\t\n"
                       "\tFCB\tFIVE\r\n"),
              (Bytes{0x12, 0x12, 0, 0, 0, 1, 0, 2, 0, 8, 5, 10}));
    EXPECT_EQ(first_error("1ABC NOP"), "source.asm:1: error: bad label '1ABC'");
    // An indented word is a label if a colon follows it, as with THREE above; without one it is
    // looked up as an instruction.
    EXPECT_EQ(first_error(" FOO 1"), "source.asm:1: error: unknown instruction 'FOO'");
}

TEST(AsmDirectives, LocalLabelsBelongToTheLastLabel) {
    // Both routines define .loop and .done without a clash, since a new ordinary label opens a new
    // scope. Both BNE offsets are $FD: DECB is one byte and BNE two, so the target lies three
    // bytes before the next instruction.
    EXPECT_EQ(bytes_of("FIRST LDB #2\n"
                       ".loop DECB\n"
                       " BNE .loop\n"
                       "COUNT EQU 3 EQU does not open a scope\n"
                       " BRA .done\n"
                       ".done RTS\n"
                       "SECOND LDB #COUNT\n"
                       ".loop DECB\n"
                       " BNE .loop\n"
                       ".done RTS\n"),
              (Bytes{0xC6, 0x02, 0x5A, 0x26, 0xFD, 0x20, 0x00, 0x39, 0xC6, 0x03, 0x5A, 0x26, 0xFD,
                     0x39}));
    // The .x above belongs to A; B has opened its own scope, where .x does not exist.
    EXPECT_EQ(first_error("A NOP\n.x NOP\nB BRA .x"), "source.asm:3: error: undefined symbol '.x'");
}

TEST(AsmDirectives, ConditionalAssembly) {
    // ON is 1, so the first three blocks give 1, 4 and 5. LATER counts as undefined at its IFDEF
    // although it is defined below, which keeps both passes on the same lines. In the false IFEQ
    // ON the inner ELSE must not be taken for the outer one, so 8 and 9 are skipped and the outer
    // ELSE gives 10. Skipped lines are not checked as instructions.
    EXPECT_EQ(bytes_of("ON EQU 1\n"
                       " IFNE ON\n FCB 1\n ELSE\n FCB 2\n ENDC\n"
                       " IFEQ ON\n FCB 3\n ELSE\n FCB 4\n ENDC\n"
                       " IFDEF ON\n FCB 5\n ENDC\n"
                       " IFNDEF ON\n FCB 6\n ENDC\n"
                       " IFDEF LATER defined only further down\n FCB 7\n ENDC\n"
                       " IFEQ ON\n IFNE 1\n FCB 8\n ELSE\n FCB 9\n ENDC\n ELSE\n"
                       "  IFGT ON\n FCB 10\n ENDC\n IFLT ON\n FCB 11\n ENDC\n ENDC\n"
                       " IFEQ 1\n this line is not assembled\n bad ops ignored\n ENDC\n"
                       "LATER EQU 1\n"),
              (Bytes{1, 4, 5, 10}));
    // IFP1 is taken in both passes: its definitions serve pass 2 as well.
    EXPECT_EQ(bytes_of(" IFP1\nSEVEN EQU 7\n ELSE\n FCB 0\n ENDC\n LDA SEVEN"), (Bytes{0x96, 7}));
    AssemblerOptions options;
    options.defines = {{"BIG", 1}};
    // A symbol from the options satisfies IFDEF, and ENDIF closes a block as ENDC does.
    EXPECT_EQ(bytes_of(" IFDEF BIG\n FCB 1\n ELSE\n FCB 2\n ENDIF", options), (Bytes{1}));
}

TEST(AsmDirectives, Macros) {
    // Macro names ignore case, as the call of PRINT by print shows. \@ gives a different text in
    // each expansion, so the two DELAY calls do not define the same wait label twice. Arguments
    // are pasted as text: JOIN 1,2 makes the number 12, not two bytes.
    EXPECT_EQ(bytes_of("PRINT MACRO\n"
                       " LDX #\\1\n"
                       " LDB #\\2\n"
                       " ENDM\n"
                       "DELAY MACRO\n"
                       " LDA #\\1\n"
                       "wait\\@ DECA\n"
                       " BNE wait\\@\n"
                       " ENDM\n"
                       "HERE print $1234,'x\n"
                       " DELAY 3\n"
                       " DELAY 4\n"
                       "JOIN MACRO\n"
                       " FCB \\1\\2\n"
                       " ENDM\n"
                       " JOIN 1\n"
                       " JOIN 1,2\n"),
              (Bytes{0x8E, 0x12, 0x34, 0xC6, 'x', 0x86, 3, 0x4A, 0x26, 0xFD, 0x86, 4, 0x4A, 0x26,
                     0xFD, 1, 12}))
        << "a missing argument is empty";
}

TEST(AsmDirectives, IncludeSearchesTheIncludingFolderThenTheIncludeDirs) {
    // The map stands in for the disk. Two files are named defs.inc, and A shows which was taken: 1
    // from the including folder, 99 from lib.
    std::map<std::string, std::string> files = {
        {"src/main.asm", " INCLUDE defs.inc\n FCB A,B\n INCLUDE \"sub/c.inc\"\n"},
        {"src/defs.inc", "A EQU 1\n"},
        {"lib/defs.inc", "A EQU 99\n"},
        {"lib/b.inc", "B EQU 2\n"},
        {"src/sub/c.inc", " INCLUDE d.inc\n"},
        {"src/sub/d.inc", " FCB 3\n INCLUDE b.inc\n"},
    };
    AssemblerOptions options;
    options.include_dirs = {"lib"};
    // The lambda holds the map by reference, so entries changed further down are seen by later
    // runs with the same options. Missing lets the search go on: b.inc is not beside d.inc and is
    // then found in lib.
    options.read_file = [&](const std::string& path, std::string& contents) {
        auto found = files.find(path);
        if (found == files.end()) return FileRead{FileRead::Missing, "No such file or directory"};
        contents = found->second;
        return FileRead{};
    };
    Assembly assembly = Assembler(options).assemble_file("src/main.asm");
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    EXPECT_EQ(assembly.segments.at(0).bytes, (Bytes{1, 2, 3}));
    // The files are listed in the order they are opened, under the paths where they were found;
    // lib/defs.inc is absent because the search ended before it.
    EXPECT_EQ(assembly.files,
              (std::vector<std::string>{"src/main.asm", "src/defs.inc", "src/sub/c.inc",
                                        "src/sub/d.inc", "lib/b.inc"}));
    // An error must name the included file and the line within it, not the INCLUDE line in
    // main.asm.
    files["src/sub/d.inc"] = " FCB 3\n LDA #300\n INCLUDE b.inc\n";
    assembly = Assembler(options).assemble_file("src/main.asm");
    ASSERT_FALSE(assembly.ok());
    EXPECT_EQ(assembly.errors[0].text(),
              "src/sub/d.inc:2: error: value 300 does not fit in 8 bits");
    EXPECT_EQ(first_error(" INCLUDE nothere.inc", options),
              "source.asm:1: error: cannot open include file 'nothere.inc'");
    // A file that includes itself must end in a message rather than recurse without limit.
    files["src/loop.asm"] = " INCLUDE loop.asm\n";
    EXPECT_EQ(Assembler(options).assemble_file("src/loop.asm").errors.at(0).text(),
              "src/loop.asm:1: error: INCLUDE nested too deeply");
}

TEST(AsmDirectives, Listing) {
    Assembly assembly = Assembler().assemble(" ORG $100\n"
                                             "START LDX #MSG\n"
                                             "N EQU 7\n"
                                             "MSG FCC /ABCDEFGH/\n"
                                             "ONE MACRO\n"
                                             " FCB \\1\n"
                                             " ENDM\n"
                                             " ONE N\n");
    ASSERT_TRUE(assembly.ok()) << error_texts(assembly);
    std::vector<std::string> lines = split_lines(assembly.listing);
    // Stops the test here if the listing is short, since the checks below index its lines
    // directly.
    ASSERT_GE(lines.size(), 13u) << assembly.listing;
    // address, 2 blanks, 14 columns of bytes, a '+' for expanded lines, source
    EXPECT_EQ(lines[0], "                      ORG $100");
    EXPECT_EQ(lines[1], "0100  8E0103         START LDX #MSG");
    EXPECT_EQ(lines[2], "      =0007          N EQU 7");
    // A line has room for six bytes, twelve hex digits. The other two of the eight go on a line of
    // their own at $0109, without source text.
    EXPECT_EQ(lines[3], "0103  414243444546   MSG FCC /ABCDEFGH/");
    EXPECT_EQ(lines[4], "0109  4748");
    // The three lines of the macro's definition come between, at indexes 5 to 7. The call itself
    // shows no address or bytes; they stand on the expanded line, where \1 is already replaced by
    // N.
    EXPECT_EQ(lines[8], "                      ONE N");
    EXPECT_EQ(lines[9], "010B  07            + FCB N");
    EXPECT_NE(assembly.listing.find("\nSymbols:\nMSG"), std::string::npos) << assembly.listing;
    EXPECT_NE(assembly.listing.find("START                   $0100"), std::string::npos);
}

} // namespace
