// Dialect switches of the assembler, named as the build files of OS-9 and
// Motorola sources name them: --pragma NAME[,NAME...] on the command line,
// PRAGMA NAME[,NAME...] in the source, "no" + NAME turning one off.
#pragma once

#include <string>
#include <string_view>

struct Pragmas {
    bool cond_undef_zero = false;    // condundefzero: undefined symbols in conditionals are 0
    bool no_symbol_case = false;     // nosymbolcase: Val, VAL and val are one symbol
    bool pc_as_pcr = false;          // pcaspcr: label,PC is label,PCR
    bool no_forward_ref_max = false; // noforwardrefmax: forward references take the shortest form

    // Applies a comma-separated list; false with `problem` set for a name
    // that is none of the above (the list is applied up to it).
    bool apply(std::string_view list, std::string& problem);
};

// "condundefzero, nosymbolcase, pcaspcr, noforwardrefmax", for messages.
const char* pragma_names();
