// Output files of an assembly: raw binary, Intel HEX, Motorola S-records,
// OS-9 modules, and a make rule for the files it read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"

enum class OutputFormat : uint8_t { Binary, IntelHex, SRecords, Os9Modules };

// "bin", "ihex", "srec", "os9"
std::optional<OutputFormat> output_format(std::string_view name);

// The bytes from the lowest to the highest address written, gaps as zeros.
std::string binary_image(const std::vector<Segment>& segments);
// Data records of up to 16 bytes; the end record (type 01) carries `start`.
std::string intel_hex(const std::vector<Segment>& segments, uint16_t start);
// S0 with `header` as its text, S1 records of up to 16 bytes, S9 with `start`.
std::string s_records(const std::vector<Segment>& segments, uint16_t start,
                      std::string_view header);

// The file's contents, or the reason this format cannot hold the assembly.
struct Rendered {
    std::string data;
    std::optional<Diagnostic> error;
};
Rendered render(const Assembly& assembly, OutputFormat format, const std::string& source,
                std::string_view header);

// "target: file file ..." with blanks and '$' escaped for make.
std::string dependency_rule(const std::string& target, const std::vector<std::string>& files);

// Writes all of `data` to a descriptor; false with errno set on failure.
bool write_all(int fd, std::string_view data);

// The file a path names once symbolic links are followed: the path itself
// if it is no link, the last link's target if that does not exist yet.
// Empty with errno set for a loop of links or a link that cannot be read.
std::string follow_links(const std::string& path);
