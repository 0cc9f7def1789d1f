// A small recursive-descent evaluator over the debugger's expressions.
#include "debug/expression.h"

#include <cctype>
#include <strings.h>

namespace debug {

namespace {

// A leading '$' is refused here although name_char accepts it, so $ff is read as a hex number
// while F$Fork is still one name.
bool name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// Each precedence level is one method: sum calls product, product calls factor and factor calls
// primary, which goes back to factor for a minus and to sum for a parenthesis. All share the
// position at, which only moves forward. A failure travels up as nullopt, with its message kept in
// problem.
class parser {
public:
    parser(std::string_view text, const mc6809& cpu, const symbol_table& symbols)
        : text(text), cpu(cpu), symbols(symbols) {}

    // Text left over after a complete sum is an error, so "1 2" fails with "unexpected '2'". The
    // caller's error is written only on failure.
    std::optional<int32_t> whole(std::string& error) {
        std::optional<int32_t> value = sum();
        skip_blanks();
        if (value && at < text.size()) fail("unexpected '" + std::string(text.substr(at)) + "'");
        if (!problem.empty()) {
            error = problem;
            return std::nullopt;
        }
        return value;
    }

private:
    std::string_view text;
    const mc6809& cpu;
    const symbol_table& symbols;
    size_t at = 0;
    std::string problem;
    int depth = 0;

    std::nullopt_t fail(const std::string& message) {
        if (problem.empty()) problem = message;
        return std::nullopt;
    }
    void skip_blanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            at++;
    }
    // Blanks are skipped even when c does not follow, so after a failed take the position is on a
    // nonblank character or at the end.
    bool take(char c) {
        skip_blanks();
        if (at < text.size() && text[at] == c) {
            at++;
            return true;
        }
        return false;
    }

    std::optional<int32_t> sum() {
        std::optional<int32_t> value = product();
        // Looping here, with product for the right side, makes + and - group from the left: 10-3-2
        // gives 7, then 5.
        while (value) {
            if (take('+')) {
                std::optional<int32_t> right = product();
                if (!right) return std::nullopt;
                // The sum is formed unsigned because signed overflow would be undefined; a result
                // past 32 bits wraps.
                value = static_cast<int32_t>(static_cast<uint32_t>(*value) + *right);
            } else if (take('-')) {
                std::optional<int32_t> right = product();
                if (!right) return std::nullopt;
                value = static_cast<int32_t>(static_cast<uint32_t>(*value) - *right);
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<int32_t> product() {
        std::optional<int32_t> value = factor();
        while (value && take('*')) {
            std::optional<int32_t> right = factor();
            if (!right) return std::nullopt;
            value =
                static_cast<int32_t>(static_cast<uint32_t>(*value) * static_cast<uint32_t>(*right));
        }
        return value;
    }

    std::optional<int32_t> factor() {
        // Deep nesting is refused rather than taken to the stack's end.
        if (++depth > 64) return fail("expression nested too deeply");
        std::optional<int32_t> value = primary();
        depth--;
        return value;
    }

    std::optional<int32_t> primary() {
        skip_blanks();
        if (at >= text.size()) return fail("missing value");
        if (take('-')) {
            // The minus takes a factor, not a product, so it binds tighter than '*', and --5 is 5.
            std::optional<int32_t> value = factor();
            if (!value) return std::nullopt;
            return static_cast<int32_t>(0u - static_cast<uint32_t>(*value));
        }
        if (take('(')) {
            std::optional<int32_t> value = sum();
            if (!value) return std::nullopt;
            if (!take(')')) return fail("missing ')'");
            return value;
        }
        char c = text[at];
        if (c == '$') {
            at++;
            return number(16);
        }
        if (c == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            at += 2;
            return number(16);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return number(10);
        if (name_start(c)) return name();
        return fail("unexpected '" + std::string(text.substr(at)) + "'");
    }

    std::optional<int32_t> number(int radix) {
        // This is after any $ or 0x, so a bare $ leaves at equal to first and is refused.
        size_t first = at;
        uint32_t value = 0;
        while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]))) {
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
            int digit = c <= '9' ? c - '0' : c - 'a' + 10;
            if (digit >= radix) break;
            value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
            // Checked after each digit, before value can overflow: from 0xFFFFFF one more hex
            // digit gives at most 0xFFFFFFF.
            if (value > 0xFFFFFF) return fail("number too large");
            at++;
        }
        // A number must not run into a name: 12ab stops at the a and fails instead of being read
        // as 12.
        if (at == first || (at < text.size() && name_char(text[at])))
            return fail("bad number at '" + std::string(text.substr(first)) + "'");
        return static_cast<int32_t>(value);
    }

    std::optional<int32_t> name() {
        size_t first = at;
        while (at < text.size() && name_char(text[at]))
            at++;
        std::string_view word = text.substr(first, at - first);
        // Registers come before symbols, so a symbol called x is hidden by the register. Values
        // widen unsigned: with x at 0, x-1 is -1, not 65535.
        if (std::optional<uint16_t> value = register_value(cpu, word)) return *value;
        if (std::optional<uint16_t> value = symbols.value(std::string(word))) return *value;
        return fail("unknown symbol '" + std::string(word) + "'");
    }
};

} // namespace

std::optional<uint16_t> register_value(const mc6809& cpu, std::string_view name, int* bits) {
    struct entry {
        const char* name;
        int bits;
    };
    static constexpr entry registers[] = {{"a", 8},  {"b", 8},  {"d", 16},  {"x", 16}, {"y", 16},
                                          {"u", 16}, {"s", 16}, {"pc", 16}, {"dp", 8}, {"cc", 8}};
    for (const entry& r : registers) {
        // The lengths must agree first, or p would match pc; the bounded compare is needed because
        // name may lack a terminating zero.
        if (name.size() != std::char_traits<char>::length(r.name) ||
            strncasecmp(name.data(), r.name, name.size()) != 0)
            continue;
        if (bits) *bits = r.bits;
        // The case numbers are positions in registers, so table and switch must change together;
        // cc, the last entry, falls to default.
        switch (&r - registers) {
        case 0: return cpu.a;
        case 1: return cpu.b;
        case 2: return cpu.d;
        case 3: return cpu.x;
        case 4: return cpu.y;
        case 5: return cpu.u;
        case 6: return cpu.s;
        case 7: return cpu.pc;
        case 8: return cpu.dp;
        default: return cpu.condition_codes();
        }
    }
    return std::nullopt;
}

std::optional<int32_t> evaluate(std::string_view text, const mc6809& cpu,
                                const symbol_table& symbols, std::string& error) {
    return parser(text, cpu, symbols).whole(error);
}

} // namespace debug
