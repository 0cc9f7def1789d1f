// The run's module directory as one process sees it: the modules of the
// shared directory copied into this process's memory where it needs them,
// and the directory at $0300 kept as OS-9 lays it out (a module's address
// and link count per 4-byte entry), so that a program reading it directly
// sees every module of the run.
#include <cstring>
#include <unistd.h>

#include "os9/defs.h"
#include "os9/kernel/os9.h"
#include "os9/kernel/system_area.h"

using namespace os9_names;

namespace {
constexpr uint16_t directory_start = module_directory;
constexpr int entry_size = 4;

bool is_module_name_character(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

uint8_t lower_case(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 0x20) : c;
}
} // namespace

int caller_module_name(const uint8_t* text, int32_t limit, char* name, bool slash_makes_path) {
    int length = 0;
    while (length < limit && length < system_area::name_size) {
        uint8_t c = text[length];
        if (!is_module_name_character(c & 0x7F)) break;
        name[length++] = static_cast<char>(lower_case(c & 0x7F));
        if (c & 0x80) return length;
    }
    // A name followed by "/" is a path; one too long for a module, no name.
    if (length == 0 || length == system_area::name_size) return 0;
    if (slash_makes_path && length < limit && text[length] == '/') return 0;
    return length;
}

os9::mapped_module* os9::mapping_of(uint32_t serial) {
    for (mapped_module& mapping : view.mapped)
        if (mapping.serial == serial && serial != 0) return &mapping;
    return nullptr;
}

os9::mapped_module* os9::mapping_at(uint16_t address) {
    for (mapped_module& mapping : view.mapped)
        if (mapping.serial != 0 && mapping.address == address) return &mapping;
    return nullptr;
}

// A copy this process has whose bytes are still the module's.
bool os9::mapping_holds(const mapped_module& mapping) {
    if (mapping.address + static_cast<int32_t>(mapping.size) > image_end) return false;
    return system_area::run().matches(mapping.serial, memory + mapping.address, mapping.size);
}

void os9::forget_mapping(mapped_module& mapping, bool free_memory) {
    if (free_memory && !mapping.kept) free_pages(mapping.address, mapping.size);
    mapping = mapped_module{};
}

void os9::add_mapping(uint32_t serial, uint16_t address, uint32_t size, bool kept) {
    for (mapped_module& mapping : view.mapped)
        if (mapping.serial == 0) {
            mapping = {serial, address, size, kept};
            return;
        }
}

int32_t os9::map_module(uint32_t serial, uint32_t size, bool kept) {
    if (mapped_module* mapping = mapping_of(serial)) {
        if (mapping_holds(*mapping)) {
            mapping->kept = mapping->kept || kept;
            return mapping->address;
        }
        forget_mapping(*mapping, false);
    }
    int32_t address = take_pages(static_cast<int>((size + 255) / 256));
    if (address < 0) return -1;
    if (!system_area::run().copy(serial, memory + address, size)) {
        free_pages(static_cast<uint16_t>(address), size);
        return -1;
    }
    add_mapping(serial, static_cast<uint16_t>(address), size, kept);
    return address;
}

void os9::publish_module(uint16_t address, uint32_t size, pid_t runner) {
    uint32_t serial = system_area::run().enter(memory + address, size, runner);
    if (serial == 0) return;
    if (mapped_module* old = mapping_at(address)) forget_mapping(*old, false);
    if (!mapping_of(serial)) add_mapping(serial, address, size, true);
    if (runner) view.program_serial = serial;
}

void os9::register_module(uint16_t address) {
    uint32_t size = read_word(static_cast<uint16_t>(address + 2));
    if (size > static_cast<uint32_t>(image_end - address)) size = image_end - address;
    publish_module(address, size, 0);
    sync_module_directory(true);
}

// A start puts a new program and data area in memory: the copies it
// covered are gone, the others keep their pages.
void os9::forget_mappings_in(int32_t first, int32_t end) {
    for (mapped_module& mapping : view.mapped)
        if (mapping.serial != 0 && mapping.address < end &&
            mapping.address + static_cast<int32_t>(mapping.size) > first)
            forget_mapping(mapping, false);
}

void os9::mark_mapped_modules() {
    for (const mapped_module& mapping : view.mapped)
        if (mapping.serial != 0) mark_pages(mapping.address, mapping.address + mapping.size - 1);
}

void os9::sync_module_directory(bool force) {
    system_area& area = system_area::run();
    uint32_t generation = area.generation();
    if (!force && generation == view.seen_generation) return;
    view.seen_generation = generation;
    system_area::module_info modules[system_area::module_slots];
    int count = area.list(modules);
    // Copies of modules that left the directory go, with their memory
    // unless the program was given their address.
    for (mapped_module& mapping : view.mapped) {
        if (mapping.serial == 0) continue;
        bool listed = false;
        for (int i = 0; i < count && !listed; i++)
            listed = modules[i].serial == mapping.serial;
        if (!listed) forget_mapping(mapping, true);
    }
    uint16_t entry = directory_start;
    for (int i = 0; i < count; i++) {
        int32_t address = map_module(modules[i].serial, modules[i].size, false);
        if (address < 0) continue;
        write_word(entry, static_cast<uint16_t>(address));
        write_word(static_cast<uint16_t>(entry + 2), static_cast<uint16_t>(modules[i].links));
        entry = static_cast<uint16_t>(entry + entry_size);
    }
    for (; entry < directory_start + system_area::module_slots * entry_size; entry += entry_size)
        write_word(entry, 0), write_word(static_cast<uint16_t>(entry + 2), 0);
}

void os9::leave_program() {
    if (view.program_serial == 0) return;
    system_area::run().drop_runner(view.program_serial, getpid());
    view.program_serial = 0;
}
