// Helpers for the assembler tests: assemble a text, get its bytes or its
// first error.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"

inline std::string error_texts(const Assembly& assembly) {
    std::string text;
    for (const Diagnostic& diagnostic : assembly.errors)
        text += diagnostic.text() + "\n";
    return text;
}

// All bytes of an assembly in source order; a failure if it had errors.
inline std::vector<uint8_t> bytes_of(std::string_view source, AssemblerOptions options = {}) {
    Assembly assembly = Assembler(std::move(options)).assemble(source);
    EXPECT_TRUE(assembly.ok()) << source << "\n" << error_texts(assembly);
    std::vector<uint8_t> bytes;
    for (const Segment& segment : assembly.segments)
        bytes.insert(bytes.end(), segment.bytes.begin(), segment.bytes.end());
    return bytes;
}

// The first error's "file:line: error: message", or "" if there is none.
inline std::string first_error(std::string_view source, AssemblerOptions options = {}) {
    Assembly assembly = Assembler(std::move(options)).assemble(source);
    return assembly.errors.empty() ? "" : assembly.errors.front().text();
}

using Bytes = std::vector<uint8_t>;
