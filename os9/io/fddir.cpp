// Directory paths: the entries of a host directory as an OS-9 directory file.
#include "os9/io/fddir.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <utility>

#include "os9/defs.h"
#include "os9/io/devdrvr.h"
#include "os9/io/dirlist.h"
#include "os9/io/status_machine.h"

using namespace os9_names;

// The entries are taken over as they were listed and not read from the host again, so the size
// stays fixed while the path is open. Bit 1 of mode (value 2) is what write checks later. The use
// count starts at 1, so a single close already runs close_last.
fddir::fddir(devdrvr* device, host_node node, std::vector<uint8_t> entries, int mode)
    : node(std::move(node)), bytes(std::move(entries)), writable(mode & 2) {
    this->device = device;
    refs = 1;
}

int fddir::close_last() {
    node.apply_date_set(-1);
    return 0;
}

int fddir::read(uint8_t* buffer, int count) {
    // A request for no bytes is answered as end of file too, even when entries remain.
    if (count <= 0 || position >= bytes.size()) {
        error = E_EOF;
        return -1;
    }
    // With three entries (96 bytes) and position 64, a request for 100 bytes gives 32, and the
    // next read gives end of file.
    size_t got = std::min(static_cast<size_t>(count), bytes.size() - position);
    memcpy(buffer, bytes.data() + position, got);
    position += got;
    return static_cast<int>(got);
}

int fddir::readln(uint8_t* buffer, int count) {
    if (count <= 0 || position >= bytes.size()) {
        error = E_EOF;
        return -1;
    }
    int got = 0;
    // The data is binary, so a "line" ends at whatever byte is 13, which may well be part of a
    // sector number; without one it runs to count or to the end.
    while (got < count && position < bytes.size()) {
        uint8_t byte = bytes[position++];
        buffer[got++] = byte;
        if (byte == '\r') break;
    }
    return got;
}

// Any position is accepted, even past the end: a read there then gives end of file, and a write of
// one or more bytes is refused.
int fddir::seek(uint32_t position) {
    this->position = position;
    return 0;
}

void fddir::getstt(status_machine& machine) {
    switch (machine.register_b()) {
    case SS_Opt: node.option_area(machine, -1); break;
    case SS_Size:
        // The 32-bit size is split over two registers, high half in X: 2048 entries are 65536
        // bytes, so X is 1 and U is 0.
        machine.register_x() = static_cast<uint16_t>(bytes.size() >> 16);
        machine.register_u() = static_cast<uint16_t>(bytes.size());
        break;
    case SS_Pos:
        machine.register_x() = static_cast<uint16_t>(position >> 16);
        machine.register_u() = static_cast<uint16_t>(position);
        break;
    case SS_EOF:
        if (position >= bytes.size())
            machine.set_error(E_EOF);
        else
            machine.register_b() = 0;
        break;
    case SS_DevNm: write_device_name(machine, device->dev_name); break;
    case SS_FD: node.read_fd(machine, -1); break;
    case SS_FDInf: node.read_fd_info(machine, -1); break;
    default: machine.set_error(E_UnkSvc);
    }
}

void fddir::setstt(status_machine& machine) {
    switch (machine.register_b()) {
    case SS_FD: node.write_fd(machine, -1); break;
    // Accepted without doing anything, so a program that sets attributes on a directory path gets
    // no error.
    case SS_Attr: break;
    default: machine.set_error(E_UnkSvc);
    }
}

// New entries are not written: files are made with I$Create and I$MakDir.
int fddir::write(const uint8_t* buffer, int count) {
    if (!writable) {
        error = E_BMode;
        return 0;
    }
    if (count == 0) return 0;
    // The directory cannot grow through a write. With 96 bytes and position 64, a write of 32 ends
    // at 96 and passes, but one of 33 is refused whole.
    size_t end = position + static_cast<size_t>(count);
    if (end > bytes.size()) {
        error = E_FNA;
        return 0;
    }
    // The change is made on a copy, because apply_entries compares old with new; bytes and
    // position move on only when it gives 0.
    std::vector<uint8_t> changed = bytes;
    memcpy(changed.data() + position, buffer, static_cast<size_t>(count));
    // A write need not line up with entries: 30 bytes at position 40 end at 70 and touch entries 1
    // and 2. Taking end - 1 keeps a write that stops exactly on a boundary from including the
    // entry after it.
    error = apply_entries(changed, position / dir_entry_size, (end - 1) / dir_entry_size);
    if (error != 0) return 0;
    bytes = std::move(changed);
    position = end;
    return count;
}

int fddir::writln(const uint8_t* buffer, int count) {
    // memchr takes an unsigned length, so a negative count is made 0 first. A CR at offset 4 makes
    // a write of 5 bytes, the CR included.
    const void* cr = memchr(buffer, '\r', static_cast<size_t>(std::max(count, 0)));
    return write(buffer,
                 cr ? static_cast<int>(static_cast<const uint8_t*>(cr) - buffer) + 1 : count);
}

// Searches the entries as they were before the write. Name and sector must both match, and letter
// case counts.
bool fddir::holds_entry(const std::string& name, uint32_t sector) const {
    for (size_t at = 0; at < bytes.size(); at += dir_entry_size) {
        dir_entry entry = parse_entry(bytes.data() + at);
        if (entry.name == name && entry.sector == sector) return true;
    }
    return false;
}

// Every changed entry is checked before any host entry is renamed.
int fddir::apply_entries(const std::vector<uint8_t>& changed, size_t first, size_t last) {
    struct rename_request {
        std::string from, to;
        uint32_t sector;
    };
    std::vector<rename_request> renames;
    for (size_t index = first; index <= last; index++) {
        const uint8_t* before = bytes.data() + index * dir_entry_size;
        const uint8_t* after = changed.data() + index * dir_entry_size;
        if (std::equal(before, before + dir_entry_size, after)) continue;
        dir_entry old_entry = parse_entry(before), new_entry = parse_entry(after);
        // Swapping entries 2 and 3 in one write passes here, since both pairs of name and sector
        // are already in bytes; no rename is asked for.
        if (!new_entry.name.empty() && holds_entry(new_entry.name, new_entry.sector))
            continue; // an entry moved within the directory
        // ".." and "." keep their names; a zeroed entry or another sector
        // number would delete or link a file, which I$Delete and I$Create do.
        if (index < 2 || !holds_os9_name(new_entry.name) || new_entry.sector != old_entry.sector)
            return E_FNA;
        if (new_entry.name != old_entry.name)
            renames.push_back({old_entry.name, new_entry.name, new_entry.sector});
    }
    for (const rename_request& request : renames)
        if (int code = rename_entry(request.from, request.to, request.sector)) return code;
    return 0;
}

// The new name may differ from the old in letter case only; any other
// entry of that name, in any letter case, is never replaced.
int fddir::rename_entry(const std::string& from, const std::string& to, uint32_t sector) {
    struct stat info;
    std::string old_path = node.path + "/" + from;
    // The listing dates from the open, so the host entry may have gone or been replaced since; the
    // sector number shows whether it is still the same file.
    if (stat(old_path.c_str(), &info) != 0 || sector_number(info) != sector) return E_PNNF;
    DIR* dir = opendir(node.path.empty() ? "/" : node.path.c_str());
    if (!dir) return E_PNNF;
    bool taken = false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, to.c_str()) != 0) continue;
        struct stat other;
        std::string other_path = node.path + "/" + entry->d_name;
        // An entry with the same sector is the file being renamed, so "readme" to "README" is not
        // blocked by itself. An entry that cannot be examined, such as a dangling link, counts as
        // taken.
        if (stat(other_path.c_str(), &other) != 0 || sector_number(other) != sector) taken = true;
    }
    closedir(dir);
    if (taken) return E_CEF;
    std::string new_path = node.path + "/" + to;
    if (::rename(old_path.c_str(), new_path.c_str()) != 0)
        return errno == EACCES || errno == EPERM ? E_FNA : E_PNNF;
    return 0;
}
