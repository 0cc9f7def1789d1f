// Splits an operand field into tokens. '%' and '*' mean two things: after an
// operand they are the modulo and multiply operators, elsewhere the binary
// prefix and the current address.
#include "asm/lexer.h"

#include <cctype>

namespace {

// Turns one operand field into a list of tokens in a single pass, then serves them through a
// cursor. The constructor runs tokenize(), which fills tokens_ and closes it with an End token
// even after a failure, so peek() and next() have a token to return. Parsing moves position_ with
// next(), accept() and rewind(). fail() keeps the first message, whether it comes from tokenizing
// or from a caller.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is above every base used here, so the one test digit_value(c) < base stops at letters,
    // signs and digits too large for the base: '9' ends an octal number.
    return 99;
}

} // namespace

bool is_identifier_start(char c) {
    // The cast matters: std::isalpha is undefined for a negative char, which a byte above 127 can
    // be.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// '@' and '?' inside a name make it a block-local label (loop@, a?); a
// leading '@' is still the octal prefix.
bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' ||
           c == '@' || c == '?';
}

TokenStream::TokenStream(std::string_view field) {
    tokenize(field);
}

void TokenStream::tokenize(std::string_view field) {
    size_t i = 0;
    bool after_operand = false;
    auto add = [&](TokenKind kind, size_t start, int32_t value = 0) {
        tokens_.push_back({kind, std::string(field.substr(start, i - start)), value});
        // Remembers whether an operand just ended, which decides the next '%' or '*'. In "5*%101"
        // the '*' follows a number and multiplies; the '%' follows an operator and starts a binary
        // number.
        after_operand = kind == TokenKind::Number || kind == TokenKind::Identifier ||
                        kind == TokenKind::CurrentAddress ||
                        (kind == TokenKind::Punct && field[start] == ')');
    };
    // Digits of `base` from i on; fails on none, or on a letter or digit
    // glued to the number.
    auto number = [&](size_t start, int base) {
        uint64_t value = 0;
        size_t first = i;
        while (i < field.size() && digit_value(field[i]) < base) {
            value = value * base + digit_value(field[i]);
            // Tested after each digit, so the 64-bit value never gets near its own overflow.
            if (value > 0xFFFFFFFFu) {
                fail("number too large: " + std::string(field.substr(start)));
                return;
            }
            i++;
        }
        // "$" alone has no digit and "12ab" has letters glued on; the inner loop takes in the
        // whole word for the message.
        if (i == first || (i < field.size() && is_identifier_char(field[i]))) {
            while (i < field.size() && is_identifier_char(field[i]))
                i++;
            fail("bad number '" + std::string(field.substr(start, i - start)) + "'");
            return;
        }
        // The upper half of the 32-bit range wraps to negative values: $FFFFFFFF is stored as -1.
        add(TokenKind::Number, start, static_cast<int32_t>(static_cast<uint32_t>(value)));
    };

    while (i < field.size() && !failed()) {
        char c = field[i];
        size_t start = i;
        // Checked only between tokens, so the blank or ';' in a character constant is taken as its
        // character.
        if (is_blank(c) || c == ';' || c == '\r' || c == '\n') break;
        if (c == '\'') {
            if (i + 1 >= field.size()) {
                fail("missing character after '");
                break;
            }
            unsigned char ch = static_cast<unsigned char>(field[i + 1]);
            i += 2;
            if (i < field.size() && field[i] == '\'') {
                i++; // optional closing quote
            } else if (size_t close = field.find_first_not_of(
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", i);
                       close != i && close < field.size() && field[close] == '\'' &&
                       std::isalnum(ch)) {
                // 'ab': text where one character belongs
                fail("character constant " + std::string(field.substr(start, close + 1 - start)) +
                     " holds more than one character (FCC takes text)");
                break;
            }
            add(TokenKind::Number, start, ch);
        } else if (c == '$') {
            i++;
            number(start, 16);
        } else if (c == '@') {
            i++;
            number(start, 8);
        } else if (c == '%' && !after_operand) {
            i++;
            number(start, 2);
        } else if (c == '0' && i + 2 < field.size() &&
                   (field[i + 1] == 'x' || field[i + 1] == 'X') && digit_value(field[i + 2]) < 16) {
            // Without a hex digit after the 'x' this branch is skipped, and "0x" is reported as a
            // bad decimal number.
            i += 2;
            number(start, 16);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            number(start, 10);
        } else if (is_identifier_start(c)) {
            while (i < field.size() && is_identifier_char(field[i]))
                i++;
            add(TokenKind::Identifier, start);
        } else if (c == '*' && !after_operand) {
            i++;
            add(TokenKind::CurrentAddress, start);
        } else if ((c == '<' || c == '>') && i + 1 < field.size() && field[i + 1] == c) {
            // Pairs are taken before single characters, or "<<" would become two tokens.
            i += 2;
            add(TokenKind::Punct, start);
        } else if (std::string_view("+-*/%&|!^~(),#[]<>").find(c) != std::string_view::npos) {
            i++;
            add(TokenKind::Punct, start);
        } else {
            fail(std::string("unexpected character '") + c + "'");
        }
    }
    tokens_.push_back({TokenKind::End, "", 0});
}

const Token& TokenStream::peek(size_t ahead) const {
    size_t at = position_ + ahead;
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
}

const Token& TokenStream::next() {
    const Token& token = peek();
    // The cursor stops on the End token, so reading past the end returns End again.
    if (position_ + 1 < tokens_.size()) position_++;
    return token;
}

bool TokenStream::accept(std::string_view punct) {
    if (!peek().is(punct)) return false;
    next();
    return true;
}

void TokenStream::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
}

// Only parentheses nest here: "(a,b)" gives false, while "5,X" and "[5,X]" give true.
bool TokenStream::has_comma_ahead() const {
    int depth = 0;
    for (size_t at = position_; at < tokens_.size(); at++) {
        const Token& token = tokens_[at];
        if (token.is("(")) depth++;
        if (token.is(")")) depth--;
        if (token.is(",") && depth == 0) return true;
    }
    return false;
}
