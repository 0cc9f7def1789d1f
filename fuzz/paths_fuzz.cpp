// Converts arbitrary names into full OS-9 paths and looks up their devices.
// Input: a flag byte (bit 0: relative names from the execution directory;
// bit 1: the name is a host string instead of bytes in the memory image;
// bit 2: a data directory follows), the address of the name in the image
// (2 bytes), with bit 2 the data directory's length (2 bytes) and text,
// then the name's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "os9/io/devdrvr.h"
#include "os9/kernel/os9.h"

namespace {

constexpr size_t full_path_size = 512;

uint16_t word_at(const uint8_t* data) {
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

// A device found for a path is a prefix of it, in some letter case.
void look_up(os9& machine, const char* path) {
    if (devdrvr* device = machine.find_device(path))
        if (strncasecmp(path, device->dev_name, strlen(device->dev_name)) != 0) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static os9 machine;
    static const std::vector<uint8_t> image(machine.memory, machine.memory + 0x10000);
    static const std::string initial_data_dir = machine.names.data_dir;
    int use_exec_dir = data[0] & 1;
    bool host_string = data[0] & 2;
    uint16_t address = word_at(data + 1);
    const uint8_t* at = data + 3;
    const uint8_t* end = data + size;

    strcpy(machine.names.data_dir, initial_data_dir.c_str());
    if (data[0] & 4 && end - at >= 2) {
        size_t length = std::min<size_t>(
            {word_at(at), sizeof machine.names.data_dir - 1, static_cast<size_t>(end - at - 2)});
        memcpy(machine.names.data_dir, at + 2, length);
        machine.names.data_dir[length] = 0;
        at += 2 + length;
    }

    char path[full_path_size];
    if (host_string) {
        // Exactly the name's bytes and a zero, so that reading past it shows.
        std::vector<uint8_t> name(at, end);
        name.push_back(0);
        machine.make_path(name.data(), path, use_exec_dir);
    } else {
        std::copy(image.begin(), image.end(), machine.memory);
        memcpy(machine.memory + address, at, std::min<size_t>(end - at, 0x10000 - address));
        machine.make_path(machine.memory + address, path, use_exec_dir);
    }
    // The path a conversion made fits its buffer.
    if (strnlen(path, full_path_size) == full_path_size) abort();
    look_up(machine, path);
    // Any text may reach find_device as a path.
    std::vector<char> text(at, end);
    text.push_back(0);
    look_up(machine, text.data());
    return 0;
}
