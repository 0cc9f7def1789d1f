// Expressions of the operand field, evaluated while they are parsed:
// C precedence (unary - + ~ ^, then * / %, + -, << >>, &, ^, | and !),
// 32-bit two's-complement arithmetic; unary ^ is the one's complement and
// binary ! the OR of Motorola's sources. At most 256 levels of nesting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "asm/lexer.h"

// A value and whether it was known at this point of the pass: false when a
// symbol in it is defined only further down (a forward reference). Choices
// of instruction form depend only on known values, so that every pass makes
// the same choice (with noforwardrefmax, on last pass's values instead).
struct Value {
    int32_t value = 0;
    bool known = true;
};

// Where an expression's names get their values.
class SymbolSource {
public:
    virtual ~SymbolSource() = default;
    // `name` as written (a local name starts with '.'); reports an undefined
    // symbol itself when it should.
    virtual Value symbol(const std::string& name) = 0;
    virtual Value current_address() = 0; // '*'
    virtual Value data_counter() = 0;    // '.'
};

// Parses one expression from the stream's position and returns its value;
// on a syntax error or a division by zero the stream records the failure.
Value parse_expression(TokenStream& tokens, SymbolSource& symbols);

// The value of a constant expression (no symbols, no '*'), e.g. for a
// symbol defined on the command line; nullopt with `error` set otherwise.
std::optional<int32_t> evaluate_constant(std::string_view text, std::string& error);
