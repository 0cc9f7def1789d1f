// Construction of the runner's machine and the start of a program module:
// the system memory structures an OS-9 kernel would have laid out, and the
// register set OS-9 hands to a new process.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os9/defs.h"
#include "os9/io/devdrvr.h"
#include "os9/io/devterm.h"
#include "os9/io/devunix.h"
#include "os9/io/error_output.h"
#include "os9/io/fdes.h"
#include "os9/io/fdstream.h"
#include "os9/kernel/os9.h"
#include "os9/kernel/system_area.h"
#include "os9/module_format/module_format.h"

using namespace os9_names;

namespace {
constexpr int header_size = M_Mode + 1;
constexpr uint8_t carriage_return = 0x0D;

// The path without "." steps, and ".." steps taken back where they can be,
// as a message shows it.
std::string tidy_path(const std::string& path) {
    std::vector<std::string> steps;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string step = path.substr(at, end - at);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..")
                steps.pop_back();
            else if (path[0] != '/')
                steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string tidy = path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < steps.size(); i++)
        tidy += (i ? "/" : "") + steps[i];
    return tidy.empty() ? "." : tidy;
}

// A module file the runner reads from the host by its own path.
class module_file : public fdstream {
public:
    using fdstream::fdstream;
    int write(const uint8_t*, int) override { return -1; }
    int writln(const uint8_t*, int) override { return -1; }
};

// A command that names a host file, as a Unix shell runs ./prog: it has a
// slash and the file is there.
bool names_host_file(const char* name) {
    struct stat info;
    return strchr(name, '/') && stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

// Bytes of the parameter string with its CR, or -1 when no CR lies within
// the room the data area has for it.
int parameter_length(const uint8_t* parameters, int32_t room) {
    for (int32_t i = 0; i < room; i++)
        if (parameters[i] == carriage_return) return i + 1;
    return -1;
}
} // namespace

os9::os9() {
    // No device lies in the address space: the processor reaches it all
    // straight in the image.
    map_ram(0x00, 0xFF);
    // Serves only the standard paths; the device table has its own "/term".
    // The machine keeps it, as it keeps the table's drivers, for as long as
    // the process runs: a program may close every path that refers to it.
    auto* terminal = new devterm("/term", "/dev/tty");
    standard_driver = terminal;
    trace_level = 0;
    for (auto& path : paths)
        path = nullptr;
    paths[0] = terminal->wrap_stream(stdin);
    paths[1] = terminal->wrap_stream(stdout);
    paths[2] = terminal->wrap_stream(stderr);
    if (!getcwd(names.data_dir, sizeof names.data_dir)) names.data_dir[0] = '\0';
    names.init_devices();
    names.name_on_dd(names.data_dir, sizeof names.data_dir);

    write_word(D_FMBM, free_page_bitmap);
    write_word(D_FMBM + 2, free_page_bitmap_end);

    // The process-descriptor table takes its page before the bitmap is set
    // up, so it lands on the highest page the image's bytes mark free.
    d = 1;
    f_srqmem();
    write(u, static_cast<uint8_t>(u >> 8));
    write(static_cast<uint16_t>(u + 0x40), 1); // process 1
    write_word(D_PrcDBT, u);

    mark_pages(0x0000, module_start - 1);
    x = free_page_bitmap;
    d = 8;
    y = 0xF2;
    f_delbit(); // pages $08-$F9 free
    mark_pages(usable_end, image_end - 1);

    forget_error_output(); // a new run has told the user nothing yet
    write_word(D_MLIM, usable_end);
    write_word(D_ModDir, module_directory);
    write_word(D_ModDir + 2, module_directory_end);
}

os9::~os9() = default;

void os9::start_program(const char* name, const uint8_t* parameters) {
    // The program being replaced lets its module go first, as F$Chain does,
    // so that a new file of that name is read.
    uint32_t previous_program = view.program_serial;
    leave_program();
    // A module of the run's directory is started before a file of that name.
    int32_t end = load_from_directory(reinterpret_cast<const uint8_t*>(name));
    if (end < 0) {
        char path[512];
        make_path(reinterpret_cast<const uint8_t*>(name), path, 1);
        devdrvr* device = path_device(path);
        if (!device) {
            if (previous_program)
                publish_module(
                    module_start,
                    std::min<uint32_t>(read_word(module_start + M_Size), image_end - module_start),
                    getpid());
            return;
        }
        device->error = 0;
        fdes* file = device->open(path + strlen(device->dev_name), 1, 0);
        if (!file) {
            uint8_t code =
                device->error == E_FNA ? E_FNA : E_PNNF; // there but unreadable, or not there
            return end_start(code, starting_command ? path : nullptr, device);
        }
        end = load_program_file(file);
        file->close();
        if (file->refs == 0) delete file;
    }
    start_loaded_module(end, parameters);
}

void os9::start_module_file(fdes* file, const uint8_t* parameters) {
    leave_program();
    int32_t end = load_program_file(file);
    file->close();
    if (file->refs == 0) delete file;
    start_loaded_module(end, parameters);
}

// The module loaded at module_start, ending at end (< 0: it did not fit),
// started with its data area and parameters.
void os9::start_loaded_module(int32_t end, const uint8_t* parameters) {

    // A file that is no module is not run, whatever its bytes would do.
    if (int error = check_header(memory + module_start,
                                 end < 0 ? image_end - module_start : end - module_start))
        return end_start(static_cast<uint8_t>(error));
    // Nothing in the file is trusted: a module that does not fit the image
    // or whose header is missing would make the start run past it.
    if (end < module_start + header_size || read_word(module_start + M_Size) < header_size)
        return end_start(E_MemFul);
    int32_t base = module_start + (memory[module_start + M_Size] + 1) * 256;
    int32_t top = base + std::max((memory[module_start + M_Mem] + 1) * 256,
                                  process.requested_data_pages * 256);
    process.requested_data_pages = 0;
    if (top > image_end) return end_start(E_MemFul);
    int count = parameter_length(parameters, top - base);
    if (count < 0) return end_start(E_MemFul);

    take_memory_for_program(end, top);
    // The routines F$Icpt and F$SSWI named lay in the program replaced.
    process.intercept_routine = process.intercept_data = 0;
    std::fill(std::begin(process.swi_routines), std::end(process.swi_routines), 0);
    pc = static_cast<uint16_t>(module_start + read_word(module_start + M_Exec));
    data_base = base;
    data_top = top;
    y = static_cast<uint16_t>(top);
    d = static_cast<uint16_t>(count);
    s = static_cast<uint16_t>(y - d);
    for (int i = 0; i < count; i++)
        write(static_cast<uint16_t>(s + i), parameters[i]);
    u = static_cast<uint16_t>(base);
    x = s;
    dp = static_cast<uint8_t>(u >> 8);
    cc &= static_cast<uint8_t>(~F);
    cc &= static_cast<uint8_t>(~I);
    if (trace_level != 0)
        fprintf(trace_out(), "Start pc=%04x u=%04x dp=%02x x=%04x y=%04x s=%04x\r\n", pc, u, dp, x,
                y, s);
}

// The program at $0800 and its data area below top are this process's
// memory now; of what was there before only the copies of the run's
// modules that lie elsewhere stay. The program joins the run's directory.
void os9::take_memory_for_program(int32_t end, int32_t top) {
    leave_program();
    forget_mappings_in(module_start, top);
    free_pages(module_start, usable_end - module_start);
    mark_mapped_modules();
    uint32_t size = std::min<uint32_t>(read_word(module_start + M_Size),
                                       static_cast<uint32_t>(end - module_start));
    publish_module(module_start, size, getpid());
    mark_pages(module_start, top - 1);
    sync_module_directory(true);
}

// Copies the module the name gives from the run's directory to $0800:
// the end address, or -1 when the name is a path or no such module is loaded.
int32_t os9::load_from_directory(const uint8_t* name) {
    bool in_image = name >= memory && name < memory + image_end;
    int32_t limit = in_image ? static_cast<int32_t>(memory + image_end - name) : 64;
    char wanted[system_area::name_size];
    int length = caller_module_name(name, limit, wanted);
    if (length == 0) return -1;
    system_area& area = system_area::run();
    system_area::module_info found = area.find(wanted, length);
    if (found.serial == 0 || found.size > static_cast<uint32_t>(image_end - module_start))
        return -1;
    if (!area.copy(found.serial, memory + module_start, found.size)) return -1;
    return module_start + static_cast<int32_t>(found.size);
}

// F$Fork and F$Chain: 237 when the data area asked for in B cannot be had
// below the top of usable memory; 0 otherwise (or when the module cannot be
// looked at: its start reports that).
int os9::requested_memory_error(const uint8_t* name, int pages) {
    if (pages == 0) return 0;
    uint8_t header[header_size];
    if (!module_header(name, header)) return 0;
    int32_t base = module_start + (header[M_Size] + 1) * 256;
    int32_t own = (header[M_Mem] + 1) * 256;
    return pages * 256 > own && base + pages * 256 > usable_end ? E_NoRam : 0;
}

bool os9::module_header(const uint8_t* name, uint8_t* header) {
    bool in_image = name >= memory && name < memory + image_end;
    int32_t limit = in_image ? static_cast<int32_t>(memory + image_end - name) : 64;
    char wanted[system_area::name_size];
    int length = caller_module_name(name, limit, wanted);
    system_area& area = system_area::run();
    system_area::module_info found =
        length ? area.find(wanted, length) : system_area::module_info{};
    if (found.serial != 0 && found.size >= static_cast<uint32_t>(header_size))
        return area.copy(found.serial, header, header_size);
    char path[512];
    make_path(name, path, 1);
    // Only a look: the start that follows traces and reports.
    int level = trace_level;
    trace_level = 0;
    devdrvr* device = path[0] ? find_device(path) : nullptr;
    trace_level = level;
    if (!device) return false;
    fdes* file = device->open(path + strlen(device->dev_name), 1, 0);
    if (!file) return false;
    int count = file->read(header, header_size);
    file->close();
    if (file->refs == 0) delete file;
    return count == header_size;
}

// Reads the whole file to $0800 on; -1 when it holds more than the image
// has room for from there.
int32_t os9::load_program_file(fdes* file) {
    int32_t address = module_start;
    for (;;) {
        int32_t room = image_end - address;
        if (room == 0) {
            uint8_t extra;
            return file->read(&extra, 1) > 0 ? -1 : address;
        }
        int count = file->read(memory + address, static_cast<int>(std::min<int32_t>(256, room)));
        if (count <= 0) return address;
        address += count;
    }
}

void os9::end_start(uint8_t code, const char* missing_path, devdrvr* device) {
    trace_call_ends_process(1);
    b = code;
    f_perr();
    if (missing_path && code == E_FNA)
        explain_unreadable_module(missing_path, device);
    else if (missing_path)
        explain_missing_module(missing_path, device);
    end_process(1);
}

void os9::start_command(const char* name, const uint8_t* parameters) {
    if (names_host_file(name)) {
        FILE* stream = fopen(name, "rb");
        if (!stream) {
            int host_error = errno;
            trace_call_ends_process(1);
            b = host_error == EACCES ? E_FNA : E_PNNF;
            f_perr();
            if (paths[2]) paths[2]->sync();
            fprintf(stderr, "os9run: cannot read %s: %s\n", tidy_path(name).c_str(),
                    strerror(host_error));
            end_process(1);
        }
        start_module_file(new module_file(nullptr, stream), parameters);
        return;
    }
    starting_command = true;
    start_program(name, parameters);
    starting_command = false;
}

// After the error line of a command that is not there: where the runner
// looked, and where the OS-9 root came from, so that a user can put it right.
void os9::explain_missing_module(const char* path, devdrvr* device) const {
    std::string host_file = path;
    if (auto* disk = dynamic_cast<devunix*>(device))
        host_file = std::string(disk->host_path) + (path + strlen(device->dev_name));
    host_file = tidy_path(host_file);
    size_t slash = host_file.rfind('/');
    std::string module = host_file.substr(slash + 1);
    std::string directory = slash == 0 ? "/" : host_file.substr(0, slash);

    // The disks' host directory is the root, wherever init_devices found it.
    std::string root;
    for (int i = 0; i < names.ndevices && root.empty(); i++)
        if (strcmp(names.devices[i]->dev_name, "/dd") == 0)
            if (auto* disk = dynamic_cast<devunix*>(names.devices[i]))
                root = tidy_path(disk->host_path);
    const char* home = getenv("HOME");
    const char* from = getenv("OSNINEDIR") && *getenv("OSNINEDIR")  ? "from OSNINEDIR"
                       : home && root == std::string(home) + "/OS9" ? "from HOME"
                                                                    : "the one os9run comes with";
    struct stat info;
    bool root_exists = stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (paths[2]) paths[2]->sync();
    if (root_exists)
        fprintf(stderr, "os9run: no module %s in %s (the OS-9 root is %s, %s)\n", module.c_str(),
                directory.c_str(), root.c_str(), from);
    else
        fprintf(stderr, "os9run: no module %s in %s (the OS-9 root %s, %s, does not exist)\n",
                module.c_str(), directory.c_str(), root.c_str(), from);
}

// After the error line of a command whose module file is there but cannot
// be read: which file, and why.
void os9::explain_unreadable_module(const char* path, devdrvr* device) const {
    std::string host_file = path;
    if (auto* disk = dynamic_cast<devunix*>(device))
        host_file = std::string(disk->host_path) + (path + strlen(device->dev_name));
    struct stat info;
    bool directory = stat(host_file.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (paths[2]) paths[2]->sync();
    fprintf(stderr, "os9run: the module file %s cannot be read: %s\n", host_file.c_str(),
            strerror(directory ? EISDIR : EACCES));
}

void os9::report_command_error(uint8_t code) {
    if (error_output_seen()) return;
    uint8_t kept = b;
    b = code;
    f_perr();
    b = kept;
}
