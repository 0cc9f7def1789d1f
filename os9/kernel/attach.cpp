// I$Attach and I$Detach. The runner keeps its devices attached for the
// whole run, so attaching only finds the device, and detaching has nothing
// to undo.
#include <cstring>

#include "os9/defs.h"
#include "os9/io/devdrvr.h"
#include "os9/kernel/os9.h"

using namespace os9_names;

namespace {
// Where the device's entry would lie, in the pages above usable memory:
// a distinct address per device for the program to pass back.
constexpr uint16_t device_entries = usable_end;
constexpr int entry_size = 8;
constexpr int longest_name = 32;

bool is_name_character(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '$';
}
} // namespace

// A = access mode, X = the device name, with or without its "/". Out: X
// past the name and the spaces after it, U = the device's entry.
void os9::i_attach() {
    uint16_t at = x;
    while (read(at) == ' ')
        at++;
    if (read(at) == '/') at++;
    char name[longest_name + 2] = "/";
    int length = 1;
    for (;;) {
        uint8_t c = read(at);
        if (!is_name_character(c & 0x7F) || length > longest_name) break;
        name[length++] = static_cast<char>(c & 0x7F);
        at++;
        if (c & 0x80) break;
    }
    name[length] = '\0';
    while (read(at) == ' ')
        at++;
    devdrvr* device = length > 1 ? find_device(name) : nullptr;
    // find_device matches by prefix; a device is attached by its whole name.
    if (!device || strlen(device->dev_name) != static_cast<size_t>(length)) {
        set_error(E_MNF);
        return;
    }
    int slot = 0;
    while (names.devices[slot] != device)
        slot++;
    x = at;
    u = static_cast<uint16_t>(device_entries + slot * entry_size);
}

void os9::i_detach() {}
