// Loading and looking up the program's symbols.
#include "debug/symbols.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace debug {

namespace {

bool hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "NAME $HHHH", with any trailing blanks or CR; the value has 1 to 4 digits.
bool parse_line(const std::string& line, std::string& name, uint16_t& value) {
    size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos) return false;
    name = line.substr(0, space);
    size_t at = space;
    while (at < line.size() && line[at] == ' ')
        at++;
    if (at >= line.size() || line[at] != '$') return false;
    size_t first = ++at;
    unsigned number = 0;
    while (at < line.size() && hex_digit(line[at]) && at - first < 4) {
        char c = line[at++];
        number = number * 16 + static_cast<unsigned>(c <= '9'   ? c - '0'
                                                     : c <= 'F' ? c - 'A' + 10
                                                                : c - 'a' + 10);
    }
    if (at == first) return false;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\r' || line[at] == '\t'))
        at++;
    if (at != line.size()) return false;
    value = static_cast<uint16_t>(number);
    return true;
}

} // namespace

bool symbol_table::load(const std::string& path, uint16_t base, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<symbol> read;
    std::string line;
    for (int number = 1; std::getline(file, line); number++) {
        if (line.empty() || line[0] == '*' || line == "\r") continue;
        std::string name;
        uint16_t value;
        if (!parse_line(line, name, value)) {
            error = path + ":" + std::to_string(number) + ": not a symbol line (NAME $HHHH)";
            return false;
        }
        read.push_back({name, static_cast<uint16_t>(value + base)});
    }
    if (file.bad()) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    for (const symbol& entry : read)
        add(entry.name, entry.value);
    return true;
}

void symbol_table::add(const std::string& name, uint16_t value) {
    auto place = std::upper_bound(by_value.begin(), by_value.end(), value,
                                  [](uint16_t v, const symbol& s) { return v < s.value; });
    by_value.insert(place, {name, value});
}

std::optional<uint16_t> symbol_table::value(const std::string& name) const {
    for (const symbol& entry : by_value)
        if (entry.name == name) return entry.value;
    // Names in 6809 sources are often written in either case.
    for (const symbol& entry : by_value)
        if (strcasecmp(entry.name.c_str(), name.c_str()) == 0) return entry.value;
    return std::nullopt;
}

std::string symbol_table::describe(uint16_t address, unsigned max_offset) const {
    auto above = std::upper_bound(by_value.begin(), by_value.end(), address,
                                  [](uint16_t v, const symbol& s) { return v < s.value; });
    if (above == by_value.begin()) return "";
    uint16_t nearest = std::prev(above)->value;
    unsigned offset = static_cast<unsigned>(address - nearest);
    if (offset > max_offset) return "";
    // The first of the names that share the value (the file's order).
    auto first = std::lower_bound(by_value.begin(), above, nearest,
                                  [](const symbol& s, uint16_t v) { return s.value < v; });
    return offset == 0 ? first->name : first->name + "+" + std::to_string(offset);
}

} // namespace debug
