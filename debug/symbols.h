// The program's symbols as the debugger sees them: read from the text file
// tavo-asm -s writes (one "NAME $HHHH" a line, blank lines and lines that
// start with '*' are comments), moved by a base where the program was
// loaded elsewhere, looked up by name and by address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace debug {

class symbol_table {
public:
    struct symbol {
        std::string name;
        uint16_t value;
    };

    // Adds the symbols of the file, each moved by base (16-bit, wrapping).
    // On failure nothing is added and error names the file (and the line).
    bool load(const std::string& path, uint16_t base, std::string& error);
    void add(const std::string& name, uint16_t value);

    std::optional<uint16_t> value(const std::string& name) const;
    // "name" or "name+off" for the nearest symbol at or below address,
    // within max_offset bytes; empty when there is none.
    std::string describe(uint16_t address, unsigned max_offset = 255) const;
    // The program's own name for exactly this address (not a system name
    // such as F$Fork), for a label line; empty when there is none.
    std::string label(uint16_t address) const;
    bool empty() const { return by_value.empty(); }

private:
    std::vector<symbol> by_value; // sorted by value, then by the order added
};

} // namespace debug
