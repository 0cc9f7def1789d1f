// Modules: the services that find, load, unlink, name and checksum modules
// in the run's module directory (run_modules.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os9/defs.h"
#include "os9/io/devdrvr.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"
#include "os9/kernel/system_area.h"
#include "os9/module_format/module_format.h"

using namespace os9_names;

namespace {
constexpr uint16_t directory_start = module_directory;
constexpr uint16_t directory_end = module_directory_end;
constexpr int header_size = M_Mode + 1;

bool is_name_character(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// The first address from the given one whose byte fails the test; gives up
// after one round of the image so that no byte pattern makes it loop.
template <typename Test> uint16_t skip(const uint8_t* memory, uint16_t address, Test test) {
    for (int i = 0; i < image_end && test(memory[address]); i++)
        address = static_cast<uint16_t>(address + 1);
    return address;
}

bool is_space(uint8_t c) {
    return c == ' ';
}

uint8_t lower_case(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 0x20) : c;
}

// A name from a program ends after a byte with bit 7 set, or before any
// byte that cannot be part of a name (CR, space, "/", ...).
bool ends_caller_name(uint8_t current, uint8_t next) {
    return (current & 0x80) || !is_name_character(next & 0x7F);
}
} // namespace

// The module's name at a ends with bit 7 on its last character; the caller's
// at b ends that way or before a byte that cannot be in a name. Letter case
// and bit 7 of the last character do not count.
int os9::compare_names(uint16_t a, uint16_t b) {
    for (int i = 0; i < image_end; i++) {
        uint8_t module_char = read(static_cast<uint16_t>(a + i));
        uint8_t caller_char = read(static_cast<uint16_t>(b + i));
        if (!is_name_character(caller_char & 0x7F)) return 1;
        int difference = lower_case(module_char & 0x7F) - lower_case(caller_char & 0x7F);
        if (difference != 0) return difference;
        bool module_end = module_char & 0x80;
        bool caller_end = ends_caller_name(caller_char, read(static_cast<uint16_t>(b + i + 1)));
        if (module_end || caller_end) return module_end && caller_end ? 0 : 1;
    }
    return 1;
}

// A = type and language wanted (0: any); X = the name. The module becomes
// usable in this process's memory with one link more in the run's count.
void os9::f_link() {
    system_area& area = system_area::run();
    char name[system_area::name_size];
    int length = caller_module_name(memory + x, image_end - x, name, false);
    system_area::module_info found = length ? area.find(name, length) : system_area::module_info{};
    if (found.serial == 0) {
        set_error(E_MNF);
        return;
    }
    // The type and language asked for must match before the module is copied in.
    uint8_t header[header_size];
    if (found.size < header_size || !area.copy(found.serial, header, header_size) ||
        (a & TypeMask && (a & TypeMask) != (header[M_Type] & TypeMask)) ||
        (a & LangMask && (a & LangMask) != (header[M_Type] & LangMask))) {
        set_error(E_MNF);
        return;
    }
    int32_t address = map_module(found.serial, found.size, true);
    if (address < 0) {
        set_error(E_MemFul);
        return;
    }
    uint16_t module = static_cast<uint16_t>(address);
    if (!area.link(found.serial)) {
        set_error(E_MNF);
        return;
    }
    sync_module_directory();
    skip_name();
    a = header[M_Type];
    b = read(static_cast<uint16_t>(module + 7));
    y = static_cast<uint16_t>(module + read_word(static_cast<uint16_t>(module + 9)));
    u = module;
}

// U = the module's address. At no links the run's directory lets it go;
// this process keeps its copy.
void os9::f_unlink() {
    mapped_module* mapping = mapping_at(u);
    if (!mapping) return;
    system_area::run().unlink(mapping->serial);
    sync_module_directory();
}

// Moves X past the name a successful F$Link matched and the spaces after it.
void os9::skip_name() {
    for (int i = 0; i < image_end; i++) {
        uint8_t current = read(x);
        x = static_cast<uint16_t>(x + 1);
        if (ends_caller_name(current, read(x))) break;
    }
    x = skip(memory, x, is_space);
}

void os9::f_load() {
    char path[512];
    x = static_cast<uint16_t>(x + make_path(memory + x, path, 1));
    devdrvr* device = path_device(path);
    if (!device) return;
    device->error = 0;
    fdes* file = device->open(path + strlen(device->dev_name), 5, 0);
    if (!file) {
        set_error(device->error ? device->error : E_PNNF); // 214: there but unreadable
        return;
    }
    uint8_t header[header_size];
    int error = load_modules(file, header);
    file->close();
    if (file->refs == 0) delete file;
    if (set_error(error) != 0) return;
    sync_module_directory();
    a = header[M_Type];
    b = header[M_Revs];
    y = static_cast<uint16_t>(u + (header[M_Exec] << 8 | header[M_Exec + 1]));
    if (trace_level != 0) fprintf(trace_out(), "'os9::f_load: a=%02X %s\n", a, path);
}

// Loads every module of the file, each into a block of its own; U is the
// last one's address and header holds its header. Returns an error code,
// 0 when at least one module was loaded and the file ended cleanly.
int os9::load_modules(fdes* file, uint8_t* header) {
    bool loaded = false;
    for (;;) {
        int count = file->read(header, header_size);
        if (count == -1) return loaded ? 0 : E_BMID;
        if (int error = check_header(header, count)) return error;
        int size = header[M_Size] << 8 | header[M_Size + 1];
        if (count < header_size || size < header_size) return E_BMID;
        d = static_cast<uint16_t>(size);
        f_srqmem();
        if (cc & C) return E_NoRam;
        mark_pages(u, u + d);
        std::copy(header, header + header_size, memory + u);
        if (size > header_size) file->read(memory + u + header_size, size - header_size);
        uint16_t address = u;
        uint32_t serial = system_area::run().enter(memory + address, size, 0);
        if (serial == 0) return E_NoRam; // the run's module directory is full
        // A module of that name already there stays: this process uses its copy.
        if (!mapping_of(serial)) add_mapping(serial, address, static_cast<uint32_t>(size), true);
        int32_t used = map_module(serial, static_cast<uint32_t>(size), true);
        if (used < 0) return E_MemFul;
        if (used != address) free_pages(address, static_cast<uint32_t>(size));
        u = static_cast<uint16_t>(used);
        loaded = true;
    }
}

// As the kernel parses a name: X past one leading "/"; the name starts with
// a letter, digit, "_" or "." and ends at its first byte with bit 7 set
// (which belongs to it) or before a byte that cannot be in a name. B = its
// length, Y = the byte after it, A = that byte. A bad name: 235, with Y
// past the spaces and commas there.
void os9::f_prsnam() {
    if (read(x) == '/') x = static_cast<uint16_t>(x + 1);
    uint8_t first = read(x) & 0x7F;
    if (!is_name_character(first) || first == '-') {
        y = skip(memory, x, [](uint8_t c) { return c == ' ' || c == ','; });
        if (trace_level != 0) fprintf(trace_out(), "'os9::f_prsnam:(bad name)\n");
        set_error(E_BNam);
        return;
    }
    int length = 0;
    uint16_t at = x;
    for (; length < 255; length++) {
        uint8_t c = read(at);
        if (!is_name_character(c & 0x7F)) break;
        at = static_cast<uint16_t>(at + 1);
        if (c & 0x80) {
            length++;
            break;
        }
    }
    y = at;
    a = read(y);
    b = static_cast<uint8_t>(length);
    if (trace_level != 0) {
        fprintf(trace_out(), "'os9::f_prsnam:");
        for (int i = 0; i < b; i++)
            fputc(read(static_cast<uint16_t>(x + i)) & 0x7F, trace_out());
        fputc('\n', trace_out());
    }
}

// X = a name of B characters, Y = a name that ends with a bit-7
// character; carry clear when they are the same name in any letter case.
// Only the carry tells: the other registers stay as they were.
void os9::f_cmpnam() {
    bool same = b != 0;
    for (int i = 0; same && i < b; i++) {
        uint8_t first = read(static_cast<uint16_t>(x + i));
        uint8_t second = read(static_cast<uint16_t>(y + i));
        bool second_ends = second & 0x80;
        same = lower_case(first & 0x7F) == lower_case(second & 0x7F) && second_ends == (i == b - 1);
    }
    if (!same) cc |= C;
}

// The data range stops at the end of the image.
void os9::f_crc() {
    uint32_t accumulator = read(u) << 16 | read(static_cast<uint16_t>(u + 1)) << 8 |
                           read(static_cast<uint16_t>(u + 2));
    if (trace_level != 0)
        fprintf(trace_out(), "'os9::f_crc: X=%04x Y=%04x DP=%02x\nU=%04x start=%lx\n", x, y, dp, u,
                static_cast<unsigned long>(accumulator));
    size_t count = std::min<size_t>(y, image_end - x);
    accumulator = crc24(accumulator, memory + x, count);
    write(u, static_cast<uint8_t>(accumulator >> 16));
    write(static_cast<uint16_t>(u + 1), static_cast<uint8_t>(accumulator >> 8));
    write(static_cast<uint16_t>(u + 2), static_cast<uint8_t>(accumulator));
}
