// Host files and directories under OS-9 names.
#include "os9/io/devunix.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os9/kernel/os9.h"

namespace {

// Host paths are at most this long including the terminating zero; longer
// ones are refused rather than cut into a different path.
constexpr size_t host_path_size = 1024;

bool join_path(char* result, const char* first, const char* separator, const char* second) {
    int length = snprintf(result, host_path_size, "%s%s%s", first, separator, second);
    return length >= 0 && static_cast<size_t>(length) < host_path_size;
}

enum class lookup {
    found,        // every component exists
    last_missing, // every directory exists, the last component does not
    dir_missing,  // a directory component does not exist
};

// Overwrites component (length bytes of path) with the first entry of the
// directory before it whose name equals it ignoring letter case. An empty
// component matches nothing.
bool match_entry(char* path, char* component, size_t length) {
    if (length == 0) return false;
    char first = *component;
    *component = 0; // path now names the directory to search
    DIR* dir = opendir(component == path ? "." : path);
    *component = first;
    if (!dir) return false;
    bool matched = false;
    while (dirent* entry = readdir(dir)) {
        if (strlen(entry->d_name) == length && strncasecmp(entry->d_name, component, length) == 0) {
            memcpy(component, entry->d_name, length);
            matched = true;
            break;
        }
    }
    closedir(dir);
    return matched;
}

// Rewrites path in place to the host's letter case of each component.
lookup resolve_case(char* path) {
    char* component = path[0] == '/' ? path + 1 : path;
    for (;;) {
        char* end = strchr(component, '/');
        size_t length = end ? static_cast<size_t>(end - component) : strlen(component);
        bool matched = match_entry(path, component, length);
        if (!end) return matched ? lookup::found : lookup::last_missing;
        if (!matched) return lookup::dir_missing;
        component = end + 1;
    }
}

// Existing files are never emptied by an open: I$Open for writing updates in
// place, and I$Create only ever makes a new file.
const char* stdio_mode(int mode, int create) {
    switch (mode & 3) {
    case 2: return create ? "wx" : "r+";
    case 3: return create ? "w+x" : "r+";
    default: return "r";
    }
}

mode_t host_mode(int attributes) {
    mode_t mode = 0;
    if (attributes & 0x01) mode |= 0400;
    if (attributes & 0x02) mode |= 0200;
    if (attributes & 0x04) mode |= 0100;
    if (attributes & 0x08) mode |= 040 | 04;
    if (attributes & 0x10) mode |= 020 | 02;
    if (attributes & 0x20) mode |= 010 | 01;
    return mode;
}

uint8_t os9_attributes(const struct stat& info) {
    uint8_t attributes = 0;
    if (info.st_mode & 0400) attributes |= 0x01;
    if (info.st_mode & 0200) attributes |= 0x02;
    if (info.st_mode & 0100) attributes |= 0x04;
    if (info.st_mode & (040 | 04)) attributes |= 0x08;
    if (info.st_mode & (020 | 02)) attributes |= 0x10;
    if (info.st_mode & (010 | 01)) attributes |= 0x20;
    if (S_ISDIR(info.st_mode)) attributes |= 0x80;
    return attributes;
}

void set_long(os9& machine, uint32_t value) {
    machine.x = static_cast<uint16_t>(value >> 16);
    machine.u = static_cast<uint16_t>(value);
}

} // namespace

devunix::devunix(const char* name, const char* host_path)
    : devdrvr(name), host_path(new char[strlen(host_path) + 1]) {
    strcpy(this->host_path, host_path);
}

devunix::~devunix() {
    delete[] host_path;
}

fdes* devunix::refuse(int code) {
    error = code;
    return nullptr;
}

fdes* devunix::open(const char* name, int mode, int create) {
    char path[host_path_size];
    if (!join_path(path, host_path, "", name)) return refuse(215);
    lookup found = resolve_case(path);
    if (found == lookup::dir_missing || (found == lookup::last_missing && !create))
        return refuse(216);
    if (found == lookup::found && create) return refuse(218);
    FILE* stream = fopen(path, stdio_mode(mode, create));
    if (!stream) return refuse(errno == EEXIST ? 218 : 216);
    return new fdunix(this, stream);
}

int devunix::makdir(const char* name, int attributes) {
    char path[host_path_size];
    if (!join_path(path, host_path, "/", name)) return error = 215;
    if (mkdir(path, host_mode(attributes)) != 0) return error = 218;
    return 0;
}

// The new data directory must exist (in any letter case) and be a directory.
int devunix::chgdir(const char* name) {
    char path[host_path_size];
    if (!join_path(path, host_path, "", name)) return error = 215;
    struct stat info;
    if (resolve_case(path) != lookup::found || stat(path, &info) != 0 || !S_ISDIR(info.st_mode))
        return error = 216;
    return 0;
}

int devunix::delete_file(const char* name) {
    char path[host_path_size];
    if (!join_path(path, host_path, "/", name)) return error = 215;
    if (unlink(path) == 0) return 0;
    return error = (errno == EACCES || errno == EPERM) ? 214 : 216;
}

// A byte the host refuses is reported like a refused write, not dropped silently.
int fdunix::put_bytes(const uint8_t* buffer, int count, bool to_cr) {
    int written = 0;
    while (written < count) {
        uint8_t byte = buffer[written];
        if (fputc(byte, stream) == EOF) {
            error = 211;
            break;
        }
        written++;
        if (to_cr && byte == '\r') break;
    }
    return written;
}

int fdunix::write(const uint8_t* buffer, int count) {
    return put_bytes(buffer, count, false);
}

int fdunix::writln(const uint8_t* buffer, int count) {
    return put_bytes(buffer, count, true);
}

void fdunix::getstt(os9& machine) {
    struct stat info;
    switch (machine.b) {
    case 0: { // SS.Opt
        uint8_t area[32] = {};
        area[0] = 1; // random-access file device
        area[3] = 0x80;
        if (fstat(fileno(stream), &info) == 0) {
            area[16] = os9_attributes(info);
            area[17] = static_cast<uint8_t>(info.st_ino >> 16);
            area[18] = static_cast<uint8_t>(info.st_ino >> 8);
            area[19] = static_cast<uint8_t>(info.st_ino);
        }
        write_option_area(machine, area);
        break;
    }
    case 2: // SS.Size
        if (fstat(fileno(stream), &info) != 0)
            machine.set_error(208);
        else
            set_long(machine, static_cast<uint32_t>(info.st_size));
        break;
    case 5: // SS.Pos
        set_long(machine, static_cast<uint32_t>(ftell(stream)));
        break;
    case 6: // SS.EOF
        if (feof(stream))
            machine.set_error(211);
        else
            machine.b = 0;
        break;
    case 14: { // SS.DevNm: at most 31 characters, so the zero always fits in 32 bytes
        const char* name = device->dev_name;
        size_t length = strnlen(name, 31);
        for (size_t i = 0; i <= length; i++)
            machine.write(static_cast<uint16_t>(machine.x + i), i < length ? name[i] : 0);
        break;
    }
    default: machine.set_error(208);
    }
}

void fdunix::setstt(os9& machine) {
    switch (machine.b) {
    case 2: { // SS.Size
        // Buffered bytes go out first, or a later flush would undo the new length.
        fflush(stream);
        off_t length = static_cast<off_t>(static_cast<uint32_t>(machine.x) << 16 | machine.u);
        if (ftruncate(fileno(stream), length) != 0) machine.set_error(245);
        break;
    }
    case 15: // SS.FD
    case 28: // SS.Attr
        break;
    default: machine.set_error(208);
    }
}
