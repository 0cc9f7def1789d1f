// Host directories listed as OS-9 directory files.
#include "os9/io/dirlist.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "os9/io/hostnode.h"

namespace {

// "-" as later OS-9 versions allow it, but not first.
bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// An empty path stands for the host's root. stat follows links, so a link gives its target's
// number, and a dangling one gives false with sector left as it was.
bool sector_of(const std::string& path, uint32_t& sector) {
    struct stat info;
    if (stat(path.empty() ? "/" : path.c_str(), &info) != 0) return false;
    sector = sector_number(info);
    return true;
}

// The host entries an OS-9 name can hold, sorted so that the order is the
// same in every listing whatever order the host keeps. An entry that
// cannot be examined (a dangling link) is left out. False when the host
// cannot read the directory.
bool host_entries(const std::string& path, std::vector<dir_entry>& entries) {
    DIR* dir = opendir(path.empty() ? "/" : path.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (holds_os9_name(entry->d_name)) names.emplace_back(entry->d_name);
    closedir(dir);
    // Byte order, not dictionary order: "Zeta" comes before "alpha" because capitals have lower
    // codes.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        dir_entry entry{name, 0};
        if (sector_of(path + "/" + name, entry.sector)) entries.push_back(entry);
    }
    return true;
}

} // namespace

// Dots alone are refused, so the host's own "." and ".." never come through host_entries;
// list_directory puts those two in itself.
bool holds_os9_name(std::string_view name) {
    if (name.empty() || name.size() > dir_name_size) return false;
    if (name.find_first_not_of('.') == std::string_view::npos || name[0] == '-') return false;
    return std::all_of(name.begin(), name.end(), is_name_character);
}

bool list_directory(const host_node& node, std::vector<dir_entry>& entries) {
    entries.clear();
    dir_entry up{"..", 0}, here{".", 0};
    if (!sector_of(node.path, here.sector) || !sector_of(node.parent().path, up.sector))
        return false;
    // entry_path relies on this order: index 0 is the parent, index 1 the directory itself.
    entries.push_back(up);
    entries.push_back(here);
    return host_entries(node.path, entries);
}

uint32_t count_entries(const std::string& path) {
    std::vector<dir_entry> entries;
    if (!host_entries(path, entries)) return 0;
    // The 2 is for ".." and ".", which host_entries does not give: three usable host names count
    // as 5.
    return static_cast<uint32_t>(2 + entries.size());
}

std::vector<uint8_t> directory_bytes(const std::vector<dir_entry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * dir_entry_size, 0);
    for (size_t i = 0; i < entries.size(); i++) {
        uint8_t* entry = bytes.data() + i * dir_entry_size;
        const std::string& name = entries[i].name;
        memcpy(entry, name.data(), name.size());
        // Needs a name of 1 to 29 bytes: an empty one would index before the entry, a longer one
        // would run into the sector number. "AB" becomes 41 C2 in hex, then zeros.
        entry[name.size() - 1] |= 0x80;
        entry[dir_name_size] = static_cast<uint8_t>(entries[i].sector >> 16);
        entry[dir_name_size + 1] = static_cast<uint8_t>(entries[i].sector >> 8);
        entry[dir_name_size + 2] = static_cast<uint8_t>(entries[i].sector);
    }
    return bytes;
}

dir_entry parse_entry(const uint8_t* bytes) {
    dir_entry entry;
    entry.sector = static_cast<uint32_t>(bytes[dir_name_size] << 16 |
                                         bytes[dir_name_size + 1] << 8 | bytes[dir_name_size + 2]);
    // A name counts only if a bit-7 byte comes before any zero and within 29 bytes. A zeroed entry
    // or an unterminated name leaves the loop for the clear below, and the sector is still
    // returned.
    for (int i = 0; i < dir_name_size; i++) {
        entry.name += static_cast<char>(bytes[i] & 0x7F);
        if (bytes[i] & 0x80) return entry;
        if (bytes[i] == 0) break;
    }
    entry.name.clear();
    return entry;
}

std::string entry_path(const host_node& node, const std::vector<dir_entry>& entries, size_t index) {
    if (index == 0) return node.parent().path;
    if (index == 1) return node.path;
    // The root's empty path gives "/name" here, with no doubled slash.
    return node.path + "/" + entries[index].name;
}
