// The debugger's expressions and its symbol table on their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "debug/expression.h"
#include "debug/symbols.h"

namespace {

// The register file is all the evaluator needs of a machine.
class plain_machine final : public mc6809 {};

// The value is a signed 32-bit number, so -1 stays -1 and is not cut to a 16-bit address.
struct expression_case {
    const char* text;
    int32_t value;
};

TEST(DebugExpressions, NumbersRegistersSymbolsAndOperators) {
    static plain_machine cpu;
    cpu.x = 0x1234;
    // A and B are the high and low halves of D, so d must read as 0x1234.
    cpu.a = 0x12;
    cpu.b = 0x34;
    cpu.pc = 0x0100;
    cpu.set_condition_codes(0x50);
    debug::symbol_table symbols;
    symbols.add("loop", 0x0110);
    symbols.add("F$Fork", 0x0003);
    // Names are matched without regard to case, so LOOP+3 is 0x0110 + 3 = 0x0113. The $ in F$Fork
    // belongs to the name and starts no number. a*256+b gives 0x1200 + 0x34, and spaces around the
    // parts don't matter.
    const expression_case cases[] = {
        {"$ff", 0xFF},    {"0x10", 0x10},     {"255", 255},        {"x", 0x1234},
        {"X+2", 0x1236},  {"d", 0x1234},      {"pc", 0x0100},      {"cc", 0x50},
        {"loop", 0x0110}, {"LOOP+3", 0x0113}, {"loop-pc", 0x10},   {"2*(3+4)", 14},
        {"-1", -1},       {"F$Fork", 3},      {" $10 + 1 ", 0x11}, {"a*256+b", 0x1234},
    };
    for (const expression_case& c : cases) {
        std::string error;
        std::optional<int32_t> value = debug::evaluate(c.text, cpu, symbols, error);
        ASSERT_TRUE(value) << c.text << ": " << error;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(DebugExpressions, MistakesAreNamed) {
    static plain_machine cpu;
    debug::symbol_table symbols;
    // 12ab is one bad number, not 12 with something left over, whereas 1 2 complains about the
    // second value. $1000000 would fit in 32 bits but is above the evaluator's own limit.
    const std::pair<const char*, const char*> cases[] = {
        {"nosuch", "unknown symbol 'nosuch'"},
        {"$", "bad number"},
        {"12ab", "bad number"},
        {"(1+2", "missing ')'"},
        {"1+", "missing value"},
        {"1 2", "unexpected '2'"},
        {"", "missing value"},
        {"$1000000", "number too large"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(debug::evaluate(text, cpu, symbols, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
    }
    // A thousand open parentheses must run into the depth limit, which is reported ahead of the
    // missing values and closing signs.
    std::string deep(1000, '(');
    std::string error;
    EXPECT_FALSE(debug::evaluate(deep, cpu, symbols, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

class SymbolTableFile : public ::testing::Test {
protected:
    std::string path;
    void SetUp() override {
        // mkstemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/debug-symbols-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // Only the name is needed; write opens the file again by its path.
        close(fd);
        path = pattern;
    }
    void TearDown() override { unlink(path.c_str()); }
    // The stream is a temporary, so the text is flushed and the file closed before the next
    // statement loads it.
    void write(const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(SymbolTableFile, LoadsMovedByTheBaseAndNamesTheNearest) {
    write("* symbols\n\nstart $0012\ntwice $0030\nF$Fork $0003\nData $0040\n");
    debug::symbol_table symbols;
    std::string error;
    // The base is added to every value in the file: twice goes from $0030 to 0x0830.
    ASSERT_TRUE(symbols.load(path, 0x0800, error)) << error;
    EXPECT_EQ(symbols.value("twice"), 0x0830);
    EXPECT_EQ(symbols.describe(0x0812), "start");
    EXPECT_EQ(symbols.describe(0x0815), "start+3");
    // The definitions' names (F$Fork, Data) give way to the program's own.
    EXPECT_EQ(symbols.describe(0x0845), "twice+21");
    EXPECT_EQ(symbols.describe(0x0804), "F$Fork+1") << "no program name below";
    // The address lies below every symbol, so there is nothing to count from and the text is
    // empty.
    EXPECT_EQ(symbols.describe(0x0740), "");
    EXPECT_EQ(symbols.label(0x0830), "twice");
    EXPECT_EQ(symbols.label(0x0803), "") << "a label line only for the program's names";
}

TEST_F(SymbolTableFile, ABadLineNamesTheFileAndLineAndAddsNothing) {
    // The second line lacks the $. The first is valid, but it must not stay in the table either,
    // so the load is all or nothing.
    write("start $0100\nstart 0100\n");
    debug::symbol_table symbols;
    std::string error;
    EXPECT_FALSE(symbols.load(path, 0, error));
    EXPECT_EQ(error, path + ":2: not a symbol line (NAME $HHHH)");
    EXPECT_TRUE(symbols.empty());
    EXPECT_FALSE(symbols.load(path + ".missing", 0, error));
    EXPECT_EQ(error, path + ".missing: No such file or directory");
}

} // namespace
