// Writing the symbol file.
#include "asm/symbol_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::string symbol_file(const Assembly& assembly, OutputFormat format) {
    int32_t base = 0;
    if (format == OutputFormat::Os9Modules)
        for (const Segment& segment : assembly.segments)
            if (!segment.bytes.empty()) {
                // The first segment holding bytes sets the base: with $0100, a symbol at $0120 is
                // listed as $0020.
                base = segment.address;
                break;
            }
    std::vector<std::pair<uint16_t, std::string>> lines;
    for (const auto& [name, value] : assembly.symbols)
        lines.emplace_back(static_cast<uint16_t>(value - base), name);
    // Pairs compare by value first, then by name.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const auto& [value, name] : lines) {
        char number[8];
        // The 16-bit value keeps this to seven characters, which with the terminator exactly fill
        // the buffer.
        snprintf(number, sizeof number, " $%04X\n", value);
        text += name + number;
    }
    return text;
}
