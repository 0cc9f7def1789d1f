#include "fuzz/sandbox.h"

#include "os9/kernel/system_area.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os9/defs.h"
#include "os9/io/devpipe.h"
#include "os9/io/devterm.h"
#include "os9/io/devunix.h"
#include "os9/io/hostnode.h"
#include "tests/os9/kernel/module_builder.h"

using namespace os9_names;

namespace {

// Large enough for any file a service call can write, small enough that a
// program writing in a loop cannot fill the disk.
constexpr rlim_t file_size_limit = 16 << 20;

// A name whose ".." components climb above where it starts could reach
// host files outside the sandbox. (The disk device itself stops ".." at its
// top directory; this check does not rely on that.)
bool leaves_sandbox(const char* name) {
    int depth = 0;
    for (const char* at = name; *at;) {
        const char* end = strchrnul(at, '/');
        if (end - at == 2 && at[0] == '.' && at[1] == '.') {
            if (--depth < 0) return true;
        } else if (end - at > 0 && !(end - at == 1 && at[0] == '.')) {
            depth++;
        }
        at = *end ? end + 1 : end;
    }
    return false;
}

// The disk devices on the sandbox's OS-9 root. A name that does not start
// with "/" (as in /ddx) lands beside the root, which is still inside the
// sandbox directory.
class sandbox_disk final : public devunix {
public:
    using devunix::devunix;
    static constexpr int refused = E_BPNam;

    fdes* open(const char* name, int mode, int create) override {
        if (leaves_sandbox(name)) {
            error = refused;
            return nullptr;
        }
        return devunix::open(name, mode, create);
    }
    int makdir(const char* name, int attributes) override {
        return leaves_sandbox(name) ? error = refused : devunix::makdir(name, attributes);
    }
    int chgdir(const char* name) override {
        return leaves_sandbox(name) ? error = refused : devunix::chgdir(name);
    }
    int delete_file(const char* name) override {
        return leaves_sandbox(name) ? error = refused : devunix::delete_file(name);
    }
};

// A program alone in its process that reads its own empty pipe, or fills
// it, would wait forever: here such a transfer fails at once.
class sandbox_pipe final : public devpipe {
public:
    using devpipe::devpipe;

    fdes* open(const char* name, int mode, int create) override {
        auto* pipe = static_cast<fdpipe*>(devpipe::open(name, mode, create));
        if (pipe)
            for (int fd : pipe->fds)
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        return pipe;
    }
};

int remove_entry(const char* path, const struct stat*, int, FTW*) {
    remove(path);
    return 0;
}

// A program may take the rights away from its directories (SS.FD).
int open_up(const char* path, const struct stat* info, int, FTW*) {
    if (S_ISDIR(info->st_mode)) chmod(path, 0700);
    return 0;
}

// Everything under directory, the directory itself kept.
void empty_directory(const std::string& directory) {
    nftw(directory.c_str(), open_up, 16, FTW_PHYS);
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            entries.push_back(directory + "/" + entry->d_name);
    closedir(dir);
    for (const std::string& entry : entries)
        nftw(entry.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// The host files open now, one a line, on standard error.
void list_open_descriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        char target[512] = {};
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) < 0) continue;
        fprintf(stderr, "  %s -> %s\n", entry->d_name, target);
    }
    closedir(dir);
}

int count_open_descriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') count++;
    closedir(dir);
    return count - 1; // the directory's own
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

FILE* open_or_abort(const std::string& path, const char* mode) {
    FILE* file = fopen(path.c_str(), mode);
    if (!file) abort();
    return file;
}

// A module that writes a line on path 1 and exits with status 0.
std::vector<uint8_t> program_module() {
    code_writer c;
    c.lea_pcr(0x30, "text")
        .distance({0x10, 0x8E}, "text", "end")
        .bytes({0x86, 0x01})
        .os9(service_code::writln)
        .bytes({0x5F})
        .os9(service_code::exit)
        .label("text")
        .text("prog ran\r")
        .label("end");
    return build_module({.name = "prog", .body = c.finish()});
}

char sandbox_directory[256];

void remove_sandbox() {
    nftw(sandbox_directory, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string make_sandbox() {
    // In memory where the host has it: every input rebuilds the sandbox's files.
    struct stat info;
    const char* base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    snprintf(sandbox_directory, sizeof sandbox_directory, "%s/tavo-fuzz-XXXXXX", base);
    if (!mkdtemp(sandbox_directory)) abort();
    atexit(remove_sandbox);
    std::string directory = sandbox_directory;
    setenv("OSNINEDIR", (directory + "/root").c_str(), 1);
    if (chdir(sandbox_directory) != 0) abort();
    rlimit limit{file_size_limit, file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    return directory;
}

} // namespace

sandbox_machine::sandbox_machine(const std::string& directory)
    : directory(directory), terminal(static_cast<devterm*>(paths[0]->device)) {
    // The host's standard streams are not the program's: their paths go
    // without closing the streams, and restore() opens sandbox files instead.
    for (int i = 0; i < 3; i++) {
        delete paths[i];
        paths[i] = nullptr;
    }
    limit_devices();
    memcpy(image, memory, sizeof image);
    constructed = {d, x, y, u, s, pc, ir, dp, cc, data_top, data_base};
}

// Only the disks on the sandbox root and the pipe device: no /term and no
// host top-level directory.
void sandbox_machine::limit_devices() {
    std::string root = directory + "/root";
    for (devdrvr*& device : names.devices) {
        delete device;
        device = nullptr;
    }
    names.ndevices = 0;
    for (const char* disk : {"/dd", "/h0", "/d0", "/d1"})
        names.devices[names.ndevices++] = new sandbox_disk(disk, root.c_str());
    names.devices[names.ndevices++] = new sandbox_pipe("/pipe");
}

void sandbox_machine::end_process(int status) {
    throw process_ended{status};
}

pid_t sandbox_machine::host_fork() {
    if (fork_as_child) return 0;
    errno = EAGAIN;
    return -1;
}

pid_t sandbox_machine::host_wait(int*) {
    errno = ECHILD;
    return -1;
}

unsigned sandbox_machine::host_sleep(unsigned) {
    return 0;
}

void sandbox_machine::close_paths() {
    for (fdes*& path : paths) {
        if (!path) continue;
        path->close();
        if (path->refs == 0) delete path;
        path = nullptr;
    }
}

void sandbox_machine::make_files() const {
    std::string root = directory + "/root";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/CMDS").c_str(), 0700);
    static const std::vector<uint8_t> program = program_module();
    write_file(root + "/CMDS/prog", program);
    const char data[] = "first record\rsecond record\r";
    write_file(root + "/data", {data, data + sizeof data - 1});
    const char input[] = "typed line\nanother\n";
    write_file(directory + "/stdin", {input, input + sizeof input - 1});
}

void sandbox_machine::restore_registers() {
    const registers& r = constructed;
    d = r.d;
    x = r.x;
    y = r.y;
    u = r.u;
    s = r.s;
    pc = r.pc;
    ir = r.ir;
    dp = r.dp;
    cc = r.cc;
    data_top = r.data_top;
    data_base = r.data_base;
    halted = 0;
    addressing_mode = Immediate;
}

// Every path is closed then, so every host descriptor a service opened must
// be closed as well. (Only the count at the start of the input counts:
// between inputs the fuzzer may open descriptors of its own, to symbolize.)
void sandbox_machine::finish() {
    close_paths();
    int descriptors = count_open_descriptors();
    if (descriptors != open_descriptors) {
        fprintf(stderr, "host descriptors leaked: %d open, %d before\n", descriptors,
                open_descriptors);
        list_open_descriptors();
        abort();
    }
}

void sandbox_machine::restore() {
    close_paths();
    open_descriptors = count_open_descriptors();
    empty_directory(directory);
    forget_directory_marks(); // a directory's "d" cleared by an earlier input
    make_files();
    paths[0] = terminal->wrap_stream(open_or_abort(directory + "/stdin", "r"));
    paths[1] = terminal->wrap_stream(open_or_abort(directory + "/stdout", "w"));
    paths[2] = terminal->wrap_stream(open_or_abort(directory + "/stderr", "w"));

    memcpy(memory, image, sizeof image);
    restore_registers();
    strcpy(names.data_dir, "/dd");
    strcpy(names.exec_dir, "/dd/CMDS");
    trace_level = 0;
    fork_as_child = false;
    restore_process();
}

// The process as the runner starts its command: id 1, no children, no
// intercept, no signal, the CPU's own SWI and SWI3, no code reported.
void sandbox_machine::restore_process() {
    processes.clear();
    process = process_state{};
    attention = 0;
    trace_calls = false;
    system_area::run().clear();
    view = module_view{};
}

bool sandbox_machine::run_for(int count) {
    try {
        for (int i = 0; i < count && !halted; i++) {
            execute();
            if (attention) attend();
        }
    } catch (const process_ended&) {
        return false;
    }
    return true;
}

sandbox_machine& sandbox() {
    static const std::string directory = make_sandbox();
    static sandbox_machine machine(directory);
    return machine;
}

std::string sandbox_program_file() {
    return std::string(sandbox_directory) + "/root/CMDS/prog";
}
