// Recursive descent over the operand tokens, one function per precedence
// level from the loosest (|) to the tightest (unary operators).
#include "asm/expression.h"

#include <array>
#include <string_view>

namespace {

// Computes the value while reading, without building a tree: level() climbs down to unary() and
// primary(), which returns to level(0) for a parenthesis. Errors are recorded in the stream and a
// placeholder value comes back, so callers must check tokens.failed() before they trust a result.
struct Parser {
    TokenStream& tokens;
    SymbolSource& symbols;
    int nesting = 0; // open parentheses and unary operators around this point

    // Each level of nesting is a level of recursion: a hostile operand
    // must end in a message, not in a stack overflow.
    static constexpr int max_nesting = 256;
    // After a successful enter() the caller decrements nesting once the inner part is read. After
    // a failure it returns without doing so, since the failed stream ends the parse anyway.
    bool enter() {
        if (++nesting <= max_nesting) return true;
        tokens.fail("expression nested too deeply");
        return false;
    }

    // Keeps the low 32 bits, so results wrap: $7FFFFFFF + 1 becomes -2147483648. The result is
    // known only if both operands are.
    static Value combine(Value a, Value b, int64_t result) {
        return {static_cast<int32_t>(static_cast<uint32_t>(result)), a.known && b.known};
    }

    Value binary(std::string_view op, Value a, Value b) {
        // In 64 bits the sum, difference or product of two 32-bit values cannot overflow, and
        // -2147483648 / -1 is an ordinary division whose result combine() wraps.
        int64_t x = a.value, y = b.value;
        if (op == "+") return combine(a, b, x + y);
        if (op == "-") return combine(a, b, x - y);
        if (op == "*") return combine(a, b, x * y);
        if (op == "&") return combine(a, b, x & y);
        if (op == "|" || op == "!") return combine(a, b, x | y);
        if (op == "^") return combine(a, b, x ^ y);
        if (op == "/" || op == "%") {
            if (y == 0) {
                // In pass 1 a forward reference may stand for 0: only a known
                // zero is an error.
                if (b.known) tokens.fail("division by zero");
                return combine(a, b, 0);
            }
            // Division truncates toward zero and the remainder follows the dividend's sign: -7/2
            // is -3 and -7%2 is -1.
            return combine(a, b, op == "/" ? x / y : x % y);
        }
        // << and >>
        if (y < 0 || y > 31) {
            if (b.known) tokens.fail("shift count out of range: " + std::to_string(y));
            return combine(a, b, 0);
        }
        // The left shift works on the unsigned pattern, so -1<<4 gives $FFFFFFF0, which is -16.
        // The right shift below keeps the sign: -16>>2 is -4.
        if (op == "<<") return combine(a, b, static_cast<int64_t>(static_cast<uint32_t>(x) << y));
        return combine(a, b, x >> y);
    }

    // Levels from the loosest to the tightest binary operators.
    static constexpr std::array<std::array<std::string_view, 3>, 6> levels = {{
        {"|", "!", ""},
        {"^", "", ""},
        {"&", "", ""},
        {"<<", ">>", ""},
        {"+", "-", ""},
        {"*", "/", "%"},
    }};

    // Operands are read one level tighter, which gives precedence: in 1+2*3 the right side of + is
    // read as 2*3. The loop folds from the left, so 10-4-3 is 6-3.
    Value level(size_t depth) {
        if (depth == levels.size()) return unary();
        Value left = level(depth + 1);
        for (;;) {
            const Token& token = tokens.peek();
            // op views the constant table and not the token, so it stays valid after
            // tokens.next(). The empty strings in the table are fillers and must be skipped.
            std::string_view op;
            for (std::string_view candidate : levels[depth])
                if (!candidate.empty() && token.is(candidate)) op = candidate;
            if (op.empty() || tokens.failed()) return left;
            tokens.next();
            Value right = level(depth + 1);
            left = binary(op, left, right);
        }
    }

    // Binds tighter than the binary operators and nests to the right: -~1 takes ~1 = -2 first and
    // then gives 2.
    Value unary() {
        const Token& token = tokens.peek();
        bool is_operator = token.is("-") || token.is("+") || token.is("~") || token.is("^");
        if (!is_operator) return primary();
        std::string op = tokens.next().text;
        if (!enter()) return {0, true};
        Value v = unary();
        nesting--;
        // Negating as unsigned makes -2147483648 wrap to itself; signed negation would overflow.
        if (op == "-") return {static_cast<int32_t>(0u - static_cast<uint32_t>(v.value)), v.known};
        if (op == "+") return v;
        return {~v.value, v.known}; // ~ and ^: the one's complement
    }

    // The token is still read after tokens.next(), so a reference from peek() has to survive the
    // advance.
    Value primary() {
        const Token& token = tokens.peek();
        switch (token.kind) {
        case TokenKind::Number: tokens.next(); return {token.value, true};
        case TokenKind::CurrentAddress: tokens.next(); return symbols.current_address();
        case TokenKind::Identifier: {
            std::string name = tokens.next().text;
            return name == "." ? symbols.data_counter() : symbols.symbol(name);
        }
        case TokenKind::Punct:
            if (token.is("(")) {
                tokens.next();
                if (!enter()) return {0, true};
                Value inner = level(0);
                nesting--;
                if (!tokens.accept(")")) tokens.fail("missing ')'");
                return inner;
            }
            tokens.fail("unexpected '" + token.text + "' in expression");
            return {0, true};
        case TokenKind::End: tokens.fail("missing expression"); return {0, true};
        }
        return {0, true};
    }
};

} // namespace

// Reads one expression and leaves the rest to the caller. On a stream that has already failed it
// returns at once, which lets FILL parse two in a row and check for failure at the end.
Value parse_expression(TokenStream& tokens, SymbolSource& symbols) {
    if (tokens.failed()) return {0, true};
    Parser parser{tokens, symbols};
    return parser.level(0);
}

namespace {

// Turns every use of a name into a failure of the stream being parsed; '*' and '.' take the same
// route and so give the same message.
class NoSymbols : public SymbolSource {
public:
    explicit NoSymbols(TokenStream& tokens) : tokens_(tokens) {}
    Value symbol(const std::string& name) override {
        tokens_.fail("a symbol ('" + name + "') is not allowed here");
        return {0, true};
    }
    Value current_address() override { return symbol("*"); }
    Value data_counter() override { return symbol("."); }

private:
    TokenStream& tokens_;
};

} // namespace

std::optional<int32_t> evaluate_constant(std::string_view text, std::string& error) {
    if (text.find_first_of(" \t;") != std::string_view::npos) {
        error = "blanks are not allowed in '" + std::string(text) + "'";
        return std::nullopt;
    }
    TokenStream tokens(text);
    NoSymbols symbols(tokens);
    Value value = parse_expression(tokens, symbols);
    // The parser stops after one complete expression, so leftovers such as the ')' in "1)" have to
    // be caught here.
    if (!tokens.failed() && !tokens.at_end())
        tokens.fail("unexpected '" + tokens.peek().text + "'");
    if (tokens.failed()) {
        error = tokens.error();
        return std::nullopt;
    }
    return value.value;
}
