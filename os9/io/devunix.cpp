// Host files and directories under OS-9 names.
#include "os9/io/devunix.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "os9/defs.h"
#include "os9/io/dirlist.h"
#include "os9/io/fddir.h"
#include "os9/io/host_errors.h"
#include "os9/io/status_machine.h"

using namespace os9_names;

namespace {

// Host paths are at most this long including the terminating zero; longer
// ones are refused rather than cut into a different path.
constexpr size_t host_path_size = 1024;

constexpr int directory_bit = DIR_;

enum class lookup {
    found,        // every component exists
    last_missing, // every directory exists, the last component does not
    dir_missing,  // a directory component does not exist
    refused,      // the host does not let a directory on the way be searched
};

// Overwrites component (length bytes of path) with the first entry of the
// directory before it whose name equals it ignoring letter case. An empty
// component matches nothing. A directory the host lets search but not list
// finds the name as it is given.
lookup match_entry(char* path, char* component, size_t length) {
    if (length == 0) return lookup::last_missing;
    char first = *component;
    *component = 0; // path now names the directory to search
    DIR* dir = opendir(component == path ? "." : path);
    *component = first;
    if (!dir) {
        struct stat info;
        std::string given(path, static_cast<size_t>(component - path) + length);
        if (lstat(given.c_str(), &info) == 0) return lookup::found;
        return errno == EACCES ? lookup::refused : lookup::last_missing;
    }
    lookup result = lookup::last_missing;
    while (dirent* entry = readdir(dir)) {
        if (strlen(entry->d_name) == length && strncasecmp(entry->d_name, component, length) == 0) {
            memcpy(component, entry->d_name, length);
            result = lookup::found;
            break;
        }
    }
    closedir(dir);
    return result;
}

// Rewrites path in place to the host's letter case of each component.
lookup resolve_case(char* path) {
    char* component = path[0] == '/' ? path + 1 : path;
    for (;;) {
        char* end = strchr(component, '/');
        size_t length = end ? static_cast<size_t>(end - component) : strlen(component);
        lookup matched = match_entry(path, component, length);
        if (matched == lookup::refused) return matched;
        if (!end) return matched;
        if (matched != lookup::found) return lookup::dir_missing;
        component = end + 1;
    }
}

// Existing files are never emptied by an open: I$Open for writing updates in
// place, and I$Create only ever makes a new file.
const char* stdio_mode(int mode, int create) {
    switch (mode & UPDAT_) {
    case WRITE_: return create ? "wx" : "r+";
    case UPDAT_: return create ? "w+x" : "r+";
    default: return "r";
    }
}

mode_t host_mode(int attributes) {
    mode_t mode = 0;
    if (attributes & READ_) mode |= 0400;
    if (attributes & WRITE_) mode |= 0200;
    if (attributes & EXEC_) mode |= 0100;
    if (attributes & PREAD_) mode |= 040 | 04;
    if (attributes & PWRIT_) mode |= 020 | 02;
    if (attributes & PEXEC_) mode |= 010 | 01;
    return mode;
}

void set_long(status_machine& machine, uint32_t value) {
    machine.register_x() = static_cast<uint16_t>(value >> 16);
    machine.register_u() = static_cast<uint16_t>(value);
}

} // namespace

devunix::devunix(const char* name, const char* host_path)
    : devdrvr(name), host_path(new char[strlen(host_path) + 1]) {
    strcpy(this->host_path, host_path);
    // Before any fork: every process of the run shares the marks.
    prepare_directory_marks();
}

devunix::~devunix() {
    delete[] host_path;
}

fdes* devunix::refuse(int code) {
    error = code;
    return nullptr;
}

bool devunix::locate(const char* name, host_node& node) const {
    std::string path = host_path;
    // A name glued to the device's name (/ddx/f) keeps its first component
    // as part of the top directory.
    const char* at = name;
    if (*at != '/') {
        const char* end = strchrnul(at, '/');
        path.append(at, end);
        at = end;
    }
    size_t top_length = path.size();
    while (*at == '/') {
        const char* start = at + 1;
        const char* end = strchrnul(start, '/');
        std::string_view component(start, static_cast<size_t>(end - start));
        if (component == "..") {
            if (path.size() > top_length) path.erase(path.rfind('/'));
        } else if (component != ".") {
            path += '/';
            path += component;
        }
        at = end;
    }
    if (path.size() >= host_path_size) return false;
    node = host_node(path, top_length);
    return true;
}

fdes* devunix::open(const char* name, int mode, int create) {
    host_node node;
    if (!locate(name, node)) return refuse(E_BPNam);
    char* path = node.path.data();
    lookup found = resolve_case(path);
    if (found == lookup::refused) return refuse(E_FNA);
    if (found == lookup::dir_missing || (found == lookup::last_missing && !create))
        return refuse(E_PNNF);
    if (found == lookup::found && create) return refuse(E_CEF);
    struct stat info;
    bool directory = found == lookup::found && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    // The directory bit must match what the name is, as on an OS-9 disk.
    if (directory != ((mode & directory_bit) != 0))
        return refuse(found == lookup::found ? E_FNA : E_BMode);
    if (directory && (mode & 2)) { // a directory opened for writing is dated as a file is
        const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        utimensat(AT_FDCWD, path, times, 0);
    }
    if (directory) return open_directory(node, mode);
    FILE* stream = fopen(path, stdio_mode(mode, create));
    if (!stream) return refuse(open_error_code(errno));
    // Opening for writing dates the file, written to or not (touch relies on it).
    if ((mode & 2) && !create) {
        const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        futimens(fileno(stream), times);
    }
    return new fdunix(this, stream, node);
}

fdes* devunix::open_directory(host_node node, int mode) {
    std::vector<dir_entry> entries;
    if (!list_directory(node, entries)) return refuse(E_FNA);
    return new fddir(this, std::move(node), directory_bytes(entries), mode);
}

int devunix::makdir(const char* name, int attributes) {
    host_node node;
    if (!locate(name, node)) return error = E_BPNam;
    lookup found = resolve_case(node.path.data());
    if (found == lookup::refused) return error = E_FNA;
    if (found != lookup::last_missing) return error = E_CEF;
    if (mkdir(node.path.c_str(), host_mode(attributes)) != 0) return error = open_error_code(errno);
    return 0;
}

// The new data directory must exist (in any letter case) and be a directory.
int devunix::chgdir(const char* name) {
    host_node node;
    if (!locate(name, node)) return error = E_BPNam;
    struct stat info;
    if (resolve_case(node.path.data()) != lookup::found || stat(node.path.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return error = E_PNNF;
    return 0;
}

// A directory goes only when a program has cleared its "d" attribute in this
// run and it is empty, as on an OS-9 disk.
int devunix::delete_file(const char* name) {
    host_node node;
    if (!locate(name, node)) return error = E_BPNam;
    // Where the host does not let the name be matched in any letter case
    // (a directory it may search but not list), the name goes as it is.
    std::string given = node.path;
    if (resolve_case(node.path.data()) != lookup::found) node.path = given;
    const char* path = node.path.c_str();
    struct stat info;
    if (lstat(path, &info) != 0) return error = open_error_code(errno);
    if (S_ISDIR(info.st_mode)) {
        if (node.at_top() || !directory_cleared(info)) return error = E_FNA;
        if (rmdir(path) != 0) return error = errno == EROFS ? E_WP : E_FNA;
        mark_directory_cleared(info, false);
        return 0;
    }
    if (unlink(path) == 0) return 0;
    return error = open_error_code(errno);
}

// A byte the host refuses is reported with the host's reason, not dropped
// silently. The refusal of bytes buffered by earlier calls shows here too:
// the host meets it when the buffer goes out.
int fdunix::put_bytes(const uint8_t* buffer, int count, bool to_cr) {
    int written = 0;
    while (written < count) {
        uint8_t byte = buffer[written];
        if (fputc(byte, stream) == EOF) {
            write_failed();
            break;
        }
        written++;
        if (to_cr && byte == '\r') break;
    }
    return written;
}

fdunix::fdunix(devdrvr* device, FILE* stream, host_node node)
    : fdstream(device, stream), node(std::move(node)) {}

int fdunix::close_last() {
    int code = flush();
    node.apply_date_set(fileno(stream));
    int closed = fdstream::close_last();
    return code ? code : closed;
}

const char* fdunix::host_name() const {
    return node.path.c_str();
}

// Status services that look at the host file first send the buffered bytes;
// false after the failure is reported.
bool fdunix::flush_for_status(status_machine& machine) {
    int code = flush();
    if (code) machine.set_error(code);
    return code == 0;
}

int fdunix::write(const uint8_t* buffer, int count) {
    return put_bytes(buffer, count, false);
}

int fdunix::writln(const uint8_t* buffer, int count) {
    return put_bytes(buffer, count, true);
}

void fdunix::getstt(status_machine& machine) {
    struct stat info;
    switch (machine.register_b()) {
    case SS_Opt: node.option_area(machine, fileno(stream)); break;
    case SS_Size:
        if (fstat(fileno(stream), &info) != 0)
            machine.set_error(E_UnkSvc);
        else
            set_long(machine, static_cast<uint32_t>(info.st_size));
        break;
    case SS_Pos: set_long(machine, static_cast<uint32_t>(ftell(stream))); break;
    case SS_EOF:
        if (feof(stream))
            machine.set_error(E_EOF);
        else
            machine.register_b() = 0;
        break;
    case SS_DevNm: write_device_name(machine, device->dev_name); break;
    case SS_FD: // the size with the bytes still buffered
        if (flush_for_status(machine)) node.read_fd(machine, fileno(stream));
        break;
    case SS_FDInf:
        if (flush_for_status(machine)) node.read_fd_info(machine, fileno(stream));
        break;
    default: machine.set_error(E_UnkSvc);
    }
}

void fdunix::setstt(status_machine& machine) {
    switch (machine.register_b()) {
    case SS_Size: {
        // Buffered bytes go out first, or a later flush would undo the new length.
        if (!flush_for_status(machine)) break;
        off_t length = static_cast<off_t>(static_cast<uint32_t>(machine.register_x()) << 16 |
                                          machine.register_u());
        if (ftruncate(fileno(stream), length) != 0) machine.set_error(write_error_code(errno));
        break;
    }
    case SS_FD: // buffered bytes go first, so that they do not redate the file later
        if (flush_for_status(machine)) node.write_fd(machine, fileno(stream));
        break;
    case SS_Attr: break;
    default: machine.set_error(E_UnkSvc);
    }
}
