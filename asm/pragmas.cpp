#include "asm/pragmas.h"

#include <cctype>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool* find_switch(Pragmas& pragmas, const std::string& name) {
    if (name == "condundefzero") return &pragmas.cond_undef_zero;
    if (name == "nosymbolcase") return &pragmas.no_symbol_case;
    if (name == "pcaspcr") return &pragmas.pc_as_pcr;
    if (name == "noforwardrefmax") return &pragmas.no_forward_ref_max;
    return nullptr;
}

} // namespace

const char* pragma_names() {
    return "condundefzero, nosymbolcase, pcaspcr, noforwardrefmax";
}

bool Pragmas::apply(std::string_view list, std::string& problem) {
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string name = lower(list.substr(start, comma - start));
        bool on = true;
        // The whole name goes first because two names themselves begin with "no": "nosymbolcase"
        // turns its flag on, "nonosymbolcase" turns it off, and "nopcaspcr" clears pc_as_pcr.
        bool* chosen = find_switch(*this, name);
        if (!chosen && name.starts_with("no")) {
            chosen = find_switch(*this, name.substr(2));
            on = false;
        }
        if (!chosen) {
            // An empty list or a trailing comma, as in "pcaspcr,", ends up here with an empty
            // name.
            problem = name.empty() ? "missing pragma name"
                                   : "unknown pragma '" +
                                         std::string(list.substr(start, comma - start)) + "'";
            return false;
        }
        *chosen = on;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}
