// Expressions: precedence and associativity, number bases, characters, the
// current address, forward references and errors.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "asm/expression.h"
#include "tests/asm/assemble.h"

namespace {

// Two defined symbols and the current address $0100; any other name is a
// forward reference.
class FixedSymbols : public SymbolSource {
public:
    // A name missing from the map gives value 0 with known false instead of an error, so the tests
    // can tell an undefined symbol from one whose value is really 0.
    Value symbol(const std::string& name) override {
        auto found = values_.find(name);
        return found == values_.end() ? Value{0, false} : Value{found->second, true};
    }
    Value current_address() override { return {0x100, true}; }
    Value data_counter() override { return {0x20, true}; }

private:
    // The $ inside F$Exit makes sure the tokenizer keeps it as part of the name instead of
    // starting a hexadecimal number there.
    std::map<std::string, int32_t> values_ = {{"COUNT", 12}, {"F$Exit", 6}};
};

// Without an error pointer, a failure to parse fails the test here; with one, the message, empty
// on success, goes to the caller to compare.
Value evaluate(const std::string& text, std::string* error = nullptr) {
    TokenStream tokens(text);
    FixedSymbols symbols;
    Value value = parse_expression(tokens, symbols);
    // The parser may stop before the end of the text, so leftover tokens are turned into an error;
    // otherwise a wrong parse could pass on its first part alone. The failed() test keeps this
    // from following an error already reported.
    if (!tokens.failed() && !tokens.at_end()) tokens.fail("left over: " + tokens.peek().text);
    if (error) *error = tokens.error();
    EXPECT_TRUE(error || !tokens.failed()) << text << ": " << tokens.error();
    return value;
}

TEST(AsmExpression, PrecedenceBasesAndOperators) {
    struct Case {
        const char* text;
        // Signed 32 bits: $FFFFFFFF has to come back as -1 and 1<<31 as INT32_MIN.
        int32_t value;
    } cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-4-3", 3},
        {"100/7/2", 7},
        {"100%7", 2},
        {"-7/2", -3},
        {"-7%2", -1},
        {"1<<4+1", 32},
        {"256>>4>>2", 4},
        {"-16>>2", -4},
        {"$F0|$0F&$3C", 0xFC},
        {"6^3&5", 7},
        {"1|2^3", 1},
        {"12&~4", 8},
        {"~0", -1},
        {"-$10", -16},
        {"--3", 3},
        {"+5", 5},
        {"2*-3", -6},
        {"-(1+2)*3", -9},
        {"$FF", 255},
        {"$ffff", 65535},
        {"%1010", 10},
        {"@17", 15},
        {"0x1F", 31},
        {"1234", 1234},
        {"'A", 65},
        {"'A'", 65},
        {"'a+1", 98},
        {"' ", 32},
        {"''", 39},
        {"*", 0x100},
        {"*+2", 0x102},
        {"**2", 0x200},
        {"*%3", 0x100 % 3},
        {"*-*", 0},
        {".", 0x20},
        {".+2", 0x22},
        {"COUNT*2", 24},
        {"F$Exit", 6},
        {"COUNT%5", 2},
        {"$FFFFFFFF", -1},
        {"1<<31", INT32_MIN},
        {"%1%%1", 0},
    };
    // Rows are chosen so that wrong grouping changes the result: 1|2^3 is 1|(2^3) = 1|1 = 1, while
    // left to right it would be 3^3 = 0. In %1%%1 the middle % is modulo and the others start
    // binary numbers.
    for (const Case& c : cases) {
        Value value = evaluate(c.text);
        EXPECT_EQ(value.value, c.value) << c.text;
        EXPECT_TRUE(value.known) << c.text;
    }
}

// One unknown operand makes the whole result unknown, also through parentheses and a unary minus.
TEST(AsmExpression, ForwardReferencesAreUnknownWherePresent) {
    EXPECT_FALSE(evaluate("LATER").known);
    EXPECT_FALSE(evaluate("1+LATER*2").known);
    EXPECT_FALSE(evaluate("-(COUNT|LATER)").known);
    EXPECT_TRUE(evaluate("COUNT+1").known);
    // An unknown divisor may be 0 in pass 1: no error then.
    std::string error;
    evaluate("COUNT/LATER", &error);
    EXPECT_EQ(error, "");
}

TEST(AsmExpression, Errors) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1/0", "division by zero"},
        {"5%(3-3)", "division by zero"},
        {"1<<32", "shift count out of range: 32"},
        {"1>>-1", "shift count out of range: -1"},
        {"(1+2", "missing ')'"},
        {"1+", "missing expression"},
        {"", "missing expression"},
        {"/2", "unexpected '/' in expression"},
        {"$", "bad number '$'"},
        {"$G1", "bad number '$G1'"},
        {"12ab", "bad number '12ab'"},
        {"%102", "bad number '%102'"},
        {"@8", "bad number '@8'"},
        {"$100000000", "number too large: $100000000"},
        {"1`2", "unexpected character '`'"},
        {"'", "missing character after '"},
    };
    for (const Case& c : cases) {
        std::string error;
        evaluate(c.text, &error);
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(AsmExpression, BlankEndsTheOperandField) {
    // Motorola syntax: what follows the first blank is comment.
    EXPECT_EQ(bytes_of(" FCB 1+2 +4 is a comment"), (Bytes{3}));
    // A blank right after a quote is the character itself and does not end the field; the one
    // after '; does.
    EXPECT_EQ(bytes_of(" FCB ' ,'; comment"), (Bytes{' ', ';'}));
}

TEST(AsmExpression, Constants) {
    std::string error;
    EXPECT_EQ(evaluate_constant("$C000", error), 0xC000);
    EXPECT_EQ(evaluate_constant("0xFF40", error), 0xFF40);
    EXPECT_EQ(evaluate_constant("-1", error), -1);
    EXPECT_EQ(evaluate_constant("ACIA", error), std::nullopt);
    EXPECT_EQ(error, "a symbol ('ACIA') is not allowed here");
    // The second number is refused here, whereas in an operand field it would pass as comment.
    EXPECT_EQ(evaluate_constant("1 2", error), std::nullopt);
}

} // namespace
