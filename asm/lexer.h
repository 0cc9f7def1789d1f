// Tokens of an operand field. The field ends at the first blank or ';'
// outside a character constant: in Motorola syntax everything after the
// operand field is comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TokenKind : uint8_t {
    Number,         // decimal, $hex, %binary, @octal, 0x hex, 'c
    Identifier,     // symbol, register or local name; "." alone is the data counter
    CurrentAddress, // '*' where an operand is expected
    Punct,          // + - * / % & | ! ^ ~ ( ) , # [ ] < > << >>
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // the characters as written
    int32_t value = 0; // Number only
    bool is(std::string_view punct) const { return kind == TokenKind::Punct && text == punct; }
};

// A cursor over the tokens of one operand field, with a sticky error: once
// something failed, the rest of the line's parsing yields nothing new and
// the first message is the one reported.
class TokenStream {
public:
    // Tokenizes `field`; the tokens end with an End token.
    explicit TokenStream(std::string_view field);

    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool accept(std::string_view punct);
    bool at_end() const { return peek().kind == TokenKind::End; }
    size_t position() const { return position_; }
    void rewind(size_t position) { position_ = position; }

    // Records the first failure of the line.
    void fail(std::string message);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // True if a ',' appears outside parentheses from the current position on.
    bool has_comma_ahead() const;

private:
    void tokenize(std::string_view field);

    std::vector<Token> tokens_;
    size_t position_ = 0;
    std::string error_;
};

inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_identifier_start(char c);
bool is_identifier_char(char c);
