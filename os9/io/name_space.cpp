// The OS-9 name space on the host: the device table, and the conversion of
// OS-9 path names into full OS-9 paths that select their device by prefix.
#include "os9/io/name_space.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os9/io/devpipe.h"
#include "os9/io/devterm.h"
#include "os9/io/devunix.h"

namespace {

constexpr size_t full_path_size = 512;

// The devices every OS-9 system has; their names match in any letter case.
// The host's top-level directories keep the host's exact names.
bool is_os9_device(const char* name) {
    for (const char* fixed : {"/dd", "/h0", "/d0", "/d1", "/term", "/pipe"})
        if (strcmp(name, fixed) == 0) return true;
    return false;
}

// A path on one of the devices every OS-9 system has, not a host folder's.
bool is_os9_device_path(const char* path) {
    for (const char* fixed : {"/dd", "/h0", "/d0", "/d1", "/term", "/pipe"}) {
        size_t length = strlen(fixed);
        if (strncasecmp(path, fixed, length) == 0 && (path[length] == '/' || path[length] == 0))
            return true;
    }
    return false;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The OS-9 root that comes with os9run, found from the program's own folder:
// the installed share folder, else the build tree's copy.
bool bundled_root(std::string& root) {
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return false;
    program[length] = 0;
    std::string folder(program);
    folder.erase(folder.rfind('/'));
    for (const char* relative : {OS9_INSTALLED_ROOT, OS9_BUILD_ROOT}) {
        if (is_directory(folder + "/" + relative)) {
            // Without the "../" steps, as messages show it.
            char* resolved = realpath((folder + "/" + relative).c_str(), nullptr);
            root = resolved ? resolved : folder + "/" + relative;
            free(resolved);
            return true;
        }
    }
    return false;
}

// OSNINEDIR as it is (empty counts as unset); else HOME/OS9 when it exists; else the root that
// comes with os9run; else HOME/OS9 all the same, where no command will be found.
bool find_root(std::string& root) {
    const char* home = getenv("HOME");
    if (const char* os9_dir = getenv("OSNINEDIR"); os9_dir && *os9_dir) {
        root = os9_dir;
        return true;
    }
    if (home && is_directory(std::string(home) + "/OS9")) {
        root = std::string(home) + "/OS9";
        return true;
    }
    if (bundled_root(root)) return true;
    if (!home) return false;
    root = std::string(home) + "/OS9";
    return true;
}

// "-" ($2D) belongs to a name.
bool ends_name(uint8_t byte) {
    return byte < 0x2D || byte == '<' || byte == '>' || byte == ';';
}

// A component of three or more dots goes up one directory for each dot
// beyond the first: ".../x" is "../../x".
std::string expand_dots(const std::string& name) {
    std::string expanded;
    size_t start = 0;
    for (;;) {
        size_t end = name.find('/', start);
        std::string component = name.substr(start, end == std::string::npos ? end : end - start);
        if (component.size() >= 3 && component.find_first_not_of('.') == std::string::npos) {
            for (size_t up = 1; up < component.size(); up++)
                expanded += up == 1 ? ".." : "/..";
        } else {
            expanded += component;
        }
        if (end == std::string::npos) return expanded;
        expanded += '/';
        start = end + 1;
    }
}

} // namespace

// The OS-9 root is the top of /dd: a host-named directory inside it is
// named on /dd, so that ".." stops at the root and SS.DevNm says dd.
void name_space::name_on_dd(char* path, size_t size) const {
    const devunix* disk = nullptr;
    for (int i = 0; i < ndevices && !disk; i++)
        if (strcmp(devices[i]->dev_name, "/dd") == 0)
            disk = dynamic_cast<const devunix*>(devices[i]);
    if (!disk || is_os9_device_path(path)) return;
    char root[PATH_MAX];
    if (!realpath(disk->host_path, root) || strcmp(root, "/") == 0) return;
    size_t length = strlen(root);
    if (strncmp(path, root, length) != 0 || (path[length] != '/' && path[length] != 0)) return;
    std::string named = std::string("/dd") + (path + length);
    if (named.size() < size) strcpy(path, named.c_str());
}

void name_space::init_devices() {
    std::string root;
    if (!find_root(root)) root_missing = true;

    ndevices = 0;
    devices[ndevices++] = new devterm("/term", "/dev/tty");
    for (const char* disk : {"/dd", "/h0", "/d0", "/d1"})
        devices[ndevices++] = new devunix(disk, root.c_str());
    devices[ndevices++] = new devpipe("/pipe");
    add_host_dirs();
    strcpy(exec_dir, "/dd/CMDS");
}

// Every directory directly under the host's "/" becomes a device of the same
// name, so host absolute paths (the initial data directory) are OS-9 paths.
// Directories beyond the table's last slot are left out.
void name_space::add_host_dirs() {
    DIR* top = opendir("/");
    if (!top) return;
    while (dirent* entry = readdir(top)) {
        if (ndevices == device_slots) break;
        if (entry->d_name[0] == '.') continue;
        std::string path = std::string("/") + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        devices[ndevices++] = new devunix(path.c_str(), path.c_str());
    }
    closedir(top);
}

uint16_t name_space::make_path(const uint8_t* source, char* result, int use_exec_dir,
                               const uint8_t* image_start) const {
    // A name in the memory image ends at the image's end at the latest; a
    // host string ends at its zero, which ends every name.
    auto address = reinterpret_cast<uintptr_t>(source);
    auto image = reinterpret_cast<uintptr_t>(image_start);
    const uint8_t* end = address >= image && address - image < 0x10000
                             ? source + (0x10000 - (address - image))
                             : nullptr;
    auto more = [&](const uint8_t* at) { return end == nullptr || at < end; };

    const uint8_t* at = source;
    while (more(at) && *at == ' ')
        at++;

    size_t length = 0;
    bool fits = true;
    auto store = [&](char ch) {
        if (length + 1 < full_path_size)
            result[length++] = ch;
        else
            fits = false;
    };
    if (!more(at) || *at != '/') {
        const char* dir = use_exec_dir ? exec_dir : data_dir;
        for (const char* ch = dir; *ch; ch++)
            store(*ch);
        // The host's "/" as the data directory already ends in the slash.
        if (*dir == 0 || dir[strlen(dir) - 1] != '/') store('/');
    }
    std::string name;
    while (more(at) && !ends_name(*at)) {
        name += static_cast<char>(*at & 0x7F);
        if (*at & 0x80) break;
        at++;
    }
    for (char ch : expand_dots(name))
        store(ch);
    result[fits ? length : 0] = 0;

    while (more(at) && *at == ' ')
        at++;
    return static_cast<uint16_t>(at - source);
}

devdrvr* name_space::find_device(const char* path, FILE* trace) const {
    for (devdrvr* device : devices) {
        if (!device) continue;
        const char* name = device->dev_name;
        size_t length = strlen(name);
        bool match = is_os9_device(name) ? strncasecmp(path, name, length) == 0
                                         : strncmp(path, name, length) == 0;
        if (match) return device;
    }
    if (trace) fprintf(trace, "No driver for %s\n", path);
    return nullptr;
}
