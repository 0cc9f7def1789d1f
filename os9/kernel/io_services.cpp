// The I$ services: arguments from the registers, the work
// through the device table and the descriptors, results into the registers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os9/defs.h"
#include "os9/io/devdrvr.h"
#include "os9/io/error_output.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"

using namespace os9_names;

namespace {

constexpr size_t full_path_size = 512;

// The open path whose number is in A, or nullptr with error 201 (bad path number).
fdes* path_in_a(os9& machine) {
    fdes* path = machine.paths.open_path(machine.a);
    if (!path) machine.set_error(E_BPNum);
    return path;
}

// The device that serves a full path, or nullptr with the error set: 215 for
// a name that did not fit, 221 for a path no device serves.
// A transfer never runs past the end of the memory image: the count is cut there.
int transfer_count(uint16_t buffer, uint16_t count) {
    return std::min<int>(count, 0x10000 - buffer);
}

const char* driver_relative(const char* path, const devdrvr* device) {
    return path + strlen(device->dev_name);
}

using read_operation = int (fdes::*)(uint8_t* buffer, int count);
using write_operation = int (fdes::*)(const uint8_t* buffer, int count);
using status_operation = void (fdes::*)(status_machine& machine);

// I$Read and I$ReadLn: at most Y bytes into memory at X; Y = the count read.
// Asked for no bytes, every path gives none without an error, at its end too.
void read_into_memory(os9& machine, read_operation operation) {
    fdes* path = path_in_a(machine);
    if (!path) return;
    int count = machine.y == 0 ? 0
                               : (path->*operation)(machine.memory + machine.x,
                                                    transfer_count(machine.x, machine.y));
    if (count == -1)
        machine.set_error(path->error & 0xFF);
    else
        machine.y = static_cast<uint16_t>(count);
    if (machine.trace_level > 1)
        fprintf(machine.trace_out(), count == -1 ? "error = %d\n" : "ret = %d\n",
                count == -1 ? machine.b : machine.y);
}

// I$Write and I$WritLn: at most Y bytes from memory at X; Y = the count written.
void write_from_memory(os9& machine, write_operation operation, const char* service) {
    uint16_t x = machine.x;
    if (machine.trace_level > 1)
        fprintf(machine.trace_out(), "'os9::%s: FD=%d y=%d x=%04x %c%c%c...\n", service, machine.a,
                machine.y, x, machine.read(x), machine.read(static_cast<uint16_t>(x + 1)),
                machine.read(static_cast<uint16_t>(x + 2)));
    fdes* path = path_in_a(machine);
    if (!path) return;
    path->error = 0;
    machine.y =
        static_cast<uint16_t>((path->*operation)(machine.memory + x, transfer_count(x, machine.y)));
    machine.set_error(path->error & 0xFF);
}

// I$GetStt and I$SetStt: the descriptor reads its status code from B.
void status_service(os9& machine, status_operation operation, const char* service) {
    if (machine.trace_level)
        fprintf(machine.trace_out(), "'os9::%s: FD=%d opcode %d\n", service, machine.a, machine.b);
    fdes* path = path_in_a(machine);
    if (!path) return;
    path->error = 0;
    (path->*operation)(machine);
}

} // namespace

void os9::i_dup() {
    if (trace_level) fprintf(trace_out(), "'os9::i_dup: %d ", a);
    fdes* path = path_in_a(*this);
    if (!path) return;
    int slot = paths.free_slot();
    if (slot == path_table::slots) {
        set_error(E_PthFul);
        return;
    }
    paths[slot] = path;
    path->refs++;
    a = static_cast<uint8_t>(slot);
    if (trace_level) fprintf(trace_out(), "=> %d\n", slot);
}

// As RBF does, X moves past the name only when the path opens: a program
// that tries I$Open, then I$Create with the same X, finds its name there.
void os9::i_create() {
    open_path(1);
}

void os9::i_open() {
    open_path(0);
}

void os9::open_path(int create) {
    int mode = a;
    char path[full_path_size];
    uint16_t name = x;
    x = static_cast<uint16_t>(x + make_path(memory + x, path, mode & EXEC_));
    open_path_at(path, mode, create);
    if (cc & C) x = name;
}

void os9::open_path_at(const char* path, int mode, int create) {
    if (trace_level)
        fprintf(trace_out(), "'os9::i_open: %s (%s) mode %03o", path, create ? "create" : "open",
                mode);
    devdrvr* device = path_device(path);
    if (!device) return;
    a = static_cast<uint8_t>(paths.free_slot());
    if (a < path_table::slots) {
        device->error = 0;
        paths[a] = device->open(driver_relative(path, device), mode, create);
        if (!paths[a]) {
            set_error(device->error ? device->error : E_PNNF);
            return;
        }
    }
    if (trace_level) fprintf(trace_out(), "= %d\n", a);
    if (a == path_table::slots) set_error(E_PthFul);
}

void os9::i_makdir() {
    char path[full_path_size];
    x = static_cast<uint16_t>(x + make_path(memory + x, path, 0));
    if (trace_level) fprintf(trace_out(), "'os9::i_makdir: %s\n", path);
    devdrvr* device = path_device(path);
    if (!device) return;
    set_error(device->makdir(driver_relative(path, device), 0x1FF) & 0xFF);
}

// The new directory's own device judges the change, so a directory that does
// not exist is refused and the data directory stays as it was.
namespace {
// The directory a full path names, with "." and ".." worked out by name as
// the path look-up does (".." never leaves the device's top directory), so
// that walking up and down again does not lengthen the stored path.
void simplify_directory(char* path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* ch = path;; ch++) {
        if (*ch == '/' || *ch == 0) {
            if (part == "..") {
                if (parts.size() > 1) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
            if (*ch == 0) break;
        } else {
            part += *ch;
        }
    }
    std::string simple;
    for (const std::string& p : parts)
        simple += "/" + p;
    strcpy(path, simple.empty() ? "/" : simple.c_str());
}
} // namespace

void os9::i_chgdir() {
    char path[full_path_size];
    x = static_cast<uint16_t>(x + make_path(memory + x, path, a & EXEC_));
    devdrvr* device = path_device(path);
    if (!device) return;
    int code = device->chgdir(driver_relative(path, device));
    set_error(code & 0xFF);
    simplify_directory(path);
    names.name_on_dd(path, sizeof path);
    // The execute bit changes the execution directory, as on OS-9; the data
    // directory changes with the read or write bits, or without the execute bit.
    if (code == 0 && (a & EXEC_)) strcpy(names.exec_dir, path);
    if (code == 0 && ((a & UPDAT_) || !(a & EXEC_))) strcpy(names.data_dir, path);
    if (trace_level) fprintf(trace_out(), "Changing dir to %s\n", path);
}

void os9::i_delete() {
    delete_path(false);
}

// I$DeletX: with the execute bit in A, the name is found from the
// execution directory.
void os9::i_deletx() {
    delete_path(true);
}

void os9::delete_path(bool in_execution_directory) {
    char path[full_path_size];
    x = static_cast<uint16_t>(x +
                              make_path(memory + x, path, in_execution_directory ? a & EXEC_ : 0));
    if (trace_level)
        fprintf(trace_out(), "'os9::%s: %s\n", in_execution_directory ? "i_deletx" : "i_delete",
                path);
    devdrvr* device = path_device(path);
    if (!device) return;
    set_error(device->delete_file(driver_relative(path, device)) & 0xFF);
}

void os9::i_seek() {
    if (trace_level) fprintf(trace_out(), "'os9::i_seek: FD=%d pos=%04X%04X\n", a, x, u);
    fdes* path = path_in_a(*this);
    if (!path) return;
    // Only a flush of buffered output can fail; a path without positions
    // ignores the request.
    path->error = 0;
    if (path->seek(static_cast<uint32_t>(x) << 16 | u) != 0) set_error(path->error & 0xFF);
}

void os9::i_read() {
    if (trace_level > 1) fprintf(trace_out(), "'os9::i_read: FD=%d pos=0x%x len=#%d ", a, x, y);
    read_into_memory(*this, &fdes::read);
}

void os9::i_readln() {
    if (trace_level > 1) fprintf(trace_out(), "'os9::i_readln: FD=%d pos=%x len=%d ", a, x, y);
    read_into_memory(*this, &fdes::readln);
}

void os9::i_write() {
    if (a == 2) note_error_output();
    write_from_memory(*this, &fdes::write, "i_write");
}

void os9::i_writln() {
    if (a == 2) note_error_output();
    write_from_memory(*this, &fdes::writln, "i_writln");
}

void os9::i_getstt() {
    status_service(*this, &fdes::getstt, "i_getstt");
}

void os9::i_setstt() {
    status_service(*this, &fdes::setstt, "i_setstt");
}

void os9::i_close() {
    if (trace_level) fprintf(trace_out(), "'os9::i_close: FD=%d\n", a);
    fdes* path = path_in_a(*this);
    if (!path) return;
    // Output still buffered that the host refuses is the close's error; the
    // path is closed all the same.
    int code = path->close();
    if (path->refs == 0) delete path;
    paths[a] = nullptr;
    set_error(code & 0xFF);
}
