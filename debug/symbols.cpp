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

// os9defs.inc's names are values more often than places: those with '$' or
// '.' (F$Fork, I$Write, SS.Opt, PD.EKO) and the standard paths and module
// types and attributes.
bool system_name(const std::string& name) {
    static const char* const plain_names[] = {
        "StdIn",   "StdOut",   "StdErr",   "Prgrm",    "Sbrtn",    "Multi",   "Data",  "Systm",
        "FlMgr",   "Drivr",    "Devic",    "TypeMask", "Objct",    "ICode",   "PCode", "CCode",
        "CblCode", "FrtnCode", "LangMask", "ReEnt",    "AttrMask", "RevsMask"};
    if (name.find_first_of("$.") != std::string::npos) return true;
    for (const char* plain : plain_names)
        if (name == plain) return true;
    return false;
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

// The program's own names go first where one is near.
std::string symbol_table::describe(uint16_t address, unsigned max_offset) const {
    auto above = std::upper_bound(by_value.begin(), by_value.end(), address,
                                  [](uint16_t v, const symbol& s) { return v < s.value; });
    const symbol* program = nullptr; // the nearest of the program's own names
    const symbol* any = nullptr;     // the nearest name at all
    for (auto at = above; at != by_value.begin();) {
        --at;
        if (static_cast<unsigned>(address - at->value) > max_offset) break;
        if (program && program->value != at->value) break;
        // Among names that share a value, the first in the file's order.
        if (!any || any->value == at->value) any = &*at;
        if (!system_name(at->name)) program = &*at;
    }
    const symbol* best = program ? program : any;
    if (!best) return "";
    unsigned offset = static_cast<unsigned>(address - best->value);
    return offset == 0 ? best->name : best->name + "+" + std::to_string(offset);
}

std::string symbol_table::label(uint16_t address) const {
    std::string name = describe(address, 0);
    return system_name(name) ? "" : name;
}

} // namespace debug
