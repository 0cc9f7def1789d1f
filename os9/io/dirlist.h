// The OS-9 directory of a host directory: 32-byte entries, ".." first and
// "." second, then the host entries that an OS-9 name can hold, in the
// order of their names. Each entry is a name of up to 29 bytes whose last
// character has bit 7 set, zero padding, and the 3-byte number of the
// entry's file-descriptor sector.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class host_node;

constexpr int dir_entry_size = 32;
constexpr int dir_name_size = 29;

struct dir_entry {
    std::string name;
    uint32_t sector = 0;
};

// A name an OS-9 directory holds: 1 to 29 letters, digits, "_" and ".",
// not only dots (those name directories upward).
bool holds_os9_name(std::string_view name);

// The entries of the directory at node; false when the host cannot read it.
bool list_directory(const host_node& node, std::vector<dir_entry>& entries);
// The number of entries list_directory gives for the directory at path;
// 0 when the host cannot read it.
uint32_t count_entries(const std::string& path);

std::vector<uint8_t> directory_bytes(const std::vector<dir_entry>& entries);
// The name and sector of the entry bytes; the name is empty when the bytes
// do not begin with a name that ends with a bit-7 character.
dir_entry parse_entry(const uint8_t* bytes);
// The host path of entry index of the directory at node (".." and "."
// included).
std::string entry_path(const host_node& node, const std::vector<dir_entry>& entries, size_t index);
