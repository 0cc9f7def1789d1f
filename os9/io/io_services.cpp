// The path table and the I$ services: arguments from the registers, the work
// through the device table and the descriptors, results into the registers.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os9/io/devdrvr.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"

namespace {

// Path numbers run from 0 to 15, the indexes of the paths table; i_open relies on 16 not being a
// valid number to tell that its search found no free slot.
constexpr int path_slots = 16;
// Must match the limit in name_space::make_path, which fills up to 512 bytes, closing zero
// included, without being told the buffer's size.
constexpr size_t full_path_size = 512;

// An out-of-range number and an empty slot both give nullptr, so callers need one test and report
// 201 for either.
fdes* open_path(os9& machine, int number) {
    return number < path_slots ? machine.paths[number] : nullptr;
}

// A transfer never runs past the end of the memory image: the count is cut there.
int transfer_count(uint16_t buffer, uint16_t count) {
    // The subtraction is done in int, so buffer 0 leaves the full 0x10000. With buffer 0xFFF0 and
    // count 0x20, 0x10 bytes remain and the count becomes 0x10.
    return std::min<int>(count, 0x10000 - buffer);
}

// Valid only for the device find_device chose for this same path, as it skips the name's length
// without comparing: "/dd/CMDS/list" on "/dd" gives "/CMDS/list".
const char* driver_relative(const char* path, const devdrvr* device) {
    return path + strlen(device->dev_name);
}

} // namespace

// Both numbers end up pointing at one descriptor, not at a copy. The lowest free slot is taken; a
// full table gives 200 and leaves a as it was.
void os9::i_dup() {
    if (trace_level) fprintf(stderr, "'os9::i_dup: %d ", a);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    for (int slot = 0; slot < path_slots; slot++) {
        if (!paths[slot]) {
            paths[slot] = path;
            // Counts the second slot, so that i_close can tell when the shared descriptor may be
            // deleted.
            path->refs++;
            a = static_cast<uint8_t>(slot);
            if (trace_level) fprintf(stderr, "=> %d\n", slot);
            return;
        }
    }
    set_error(200);
}

void os9::i_open(int create) {
    int mode = a;
    char path[full_path_size];
    // Bit 2 of the mode makes a relative name start from the execution directory instead of the
    // data directory. x moves past the name and the spaces after it, even when the open fails
    // later.
    x = static_cast<uint16_t>(x + make_path(memory + x, path, mode & 4));
    if (trace_level)
        fprintf(stderr, "'os9::i_open: %s (%s) mode %03o", path, create ? "create" : "open", mode);
    // make_path leaves an empty result when the full path does not fit; an empty name still yields
    // the directory and a slash.
    if (!path[0]) {
        set_error(215);
        return;
    }
    devdrvr* device = find_device(path);
    if (!device) {
        set_error(221);
        return;
    }
    // The register itself is the loop counter, so on success it already holds the new path number.
    for (a = 0; a < path_slots; a++) {
        if (paths[a]) continue;
        // Cleared first so that a code found after a failed open comes from this call; if the
        // driver set none, 216 is reported.
        device->error = 0;
        paths[a] = device->open(driver_relative(path, device), mode, create);
        if (!paths[a]) {
            set_error(device->error ? device->error : 216);
            return;
        }
        break;
    }
    if (trace_level) fprintf(stderr, "= %d\n", a);
    if (a == path_slots) set_error(200);
}

// Relative names start from the data directory here, whatever a holds.
void os9::i_mdir() {
    char path[full_path_size];
    x = static_cast<uint16_t>(x + make_path(memory + x, path, 0));
    if (trace_level) fprintf(stderr, "'os9::i_mdir: %s\n", path);
    if (!path[0]) {
        set_error(215);
        return;
    }
    devdrvr* device = find_device(path);
    if (!device) {
        set_error(221);
        return;
    }
    set_error(device->makdir(driver_relative(path, device), 0x1FF) & 0xFF);
}

// The new directory's own device judges the change, so a directory that does
// not exist is refused and the data directory stays as it was.
void os9::i_chdir() {
    char path[full_path_size];
    x = static_cast<uint16_t>(x + make_path(memory + x, path, a & 4));
    if (!path[0]) {
        set_error(215);
        return;
    }
    devdrvr* device = find_device(path);
    if (!device) {
        set_error(221);
        return;
    }
    int code = device->chgdir(driver_relative(path, device));
    set_error(code & 0xFF);
    // The full path is kept, device name included, because make_path puts it before later relative
    // names: "/dd/SRC" and "main" become "/dd/SRC/main".
    if (code == 0) strcpy(data_dir, path);
    fprintf(stderr, "Changing dir to %s\n", path);
}

// Only the extended form looks at a for the choice of directory; the plain one uses the data
// directory.
void os9::i_deletex(int extended) {
    char path[full_path_size];
    x = static_cast<uint16_t>(x + make_path(memory + x, path, extended ? a & 4 : 0));
    if (trace_level) fprintf(stderr, "'os9::i_deletex: %s\n", path);
    if (!path[0]) {
        set_error(215);
        return;
    }
    devdrvr* device = find_device(path);
    if (!device) {
        set_error(221);
        return;
    }
    set_error(device->delete_file(driver_relative(path, device)) & 0xFF);
}

void os9::i_seek() {
    if (trace_level) fprintf(stderr, "'os9::i_seek: FD=%d pos=%04X%04X\n", a, x, u);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    // x is the high half of the position and u the low: x=0001 and u=0200 give 0x00010200.
    path->seek(static_cast<uint32_t>(x) << 16 | u);
}

void os9::i_read() {
    if (trace_level > 1) fprintf(stderr, "'os9::i_read: FD=%d pos=0x%x len=#%d ", a, x, y);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    int count = path->read(memory + x, transfer_count(x, y));
    // On -1 the error is reported and y keeps the requested count; otherwise y becomes the count
    // returned.
    if (count == -1)
        set_error(path->error & 0xFF);
    else
        y = static_cast<uint16_t>(count);
    if (trace_level > 1)
        fprintf(stderr, count == -1 ? "error = %d\n" : "ret = %d\n", count == -1 ? b : y);
}

void os9::i_rdln() {
    if (trace_level > 1) fprintf(stderr, "'os9::i_rdln: FD=%d pos=%x len=%d ", a, x, y);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    int count = path->readln(memory + x, transfer_count(x, y));
    if (count == -1)
        set_error(path->error & 0xFF);
    else
        y = static_cast<uint16_t>(count);
    if (trace_level > 1)
        fprintf(stderr, count == -1 ? "error = %d\n" : "ret = %d\n", count == -1 ? b : y);
}

void os9::i_write() {
    if (trace_level > 1)
        fprintf(stderr, "'os9::i_write: FD=%d y=%d x=%04x %c%c%c...\n", a, y, x, read(x),
                read(static_cast<uint16_t>(x + 1)), read(static_cast<uint16_t>(x + 2)));
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    // The error field is reported after the write whatever the count, so a code left by an earlier
    // call must be cleared first.
    path->error = 0;
    y = static_cast<uint16_t>(path->write(memory + x, transfer_count(x, y)));
    set_error(path->error & 0xFF);
}

void os9::i_wrln() {
    if (trace_level > 1)
        fprintf(stderr, "'os9::i_wrln: FD=%d y=%d x=%04x %c%c%c...\n", a, y, x, read(x),
                read(static_cast<uint16_t>(x + 1)), read(static_cast<uint16_t>(x + 2)));
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    path->error = 0;
    y = static_cast<uint16_t>(path->writln(memory + x, transfer_count(x, y)));
    set_error(path->error & 0xFF);
}

void os9::i_getstt() {
    if (trace_level) fprintf(stderr, "'os9::i_getstt: FD=%d opcode %d\n", a, b);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    path->error = 0;
    // The descriptor gets the whole machine, so it can take its arguments from the registers
    // itself.
    path->getstt(*this);
}

void os9::i_setstt() {
    if (trace_level) fprintf(stderr, "'os9::i_setstt: FD=%d opcode %d\n", a, b);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    path->error = 0;
    path->setstt(*this);
}

void os9::i_close() {
    if (trace_level) fprintf(stderr, "'os9::i_close: FD=%d\n", a);
    fdes* path = open_path(*this, a);
    if (!path) {
        set_error(201);
        return;
    }
    path->close();
    // refs is tested after close() has run. If i_dup made slots 3 and 5 share a descriptor,
    // closing 3 must not delete it while 5 still counts.
    if (path->refs == 0) delete path;
    // The slot is emptied whether or not the descriptor was deleted, which frees the number for
    // the next i_open or i_dup.
    paths[a] = nullptr;
}
