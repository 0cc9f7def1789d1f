// The symbol file (tavo-asm -s): the program's global symbols for the
// debugger, one "NAME $HHHH" a line, sorted by value, then by name. In an
// OS-9 module file the values are offsets from the start of the module.
#pragma once

#include <string>

#include "asm/assembler.h"
#include "asm/output.h"

std::string symbol_file(const Assembly& assembly, OutputFormat format);
