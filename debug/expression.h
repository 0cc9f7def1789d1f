// The debugger's expressions: numbers in $hex (or 0x) and decimal,
// registers (a, b, d, x, y, u, s, pc, dp, cc, in either case), symbols,
// + - * and parentheses, unary minus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/mc6809.h"
#include "debug/symbols.h"

namespace debug {

// The register named, or nullopt; its width in bits goes to bits.
std::optional<uint16_t> register_value(const mc6809& cpu, std::string_view name,
                                       int* bits = nullptr);

// The value of the whole text; nullopt with a message in error.
std::optional<int32_t> evaluate(std::string_view text, const mc6809& cpu,
                                const symbol_table& symbols, std::string& error);

} // namespace debug
