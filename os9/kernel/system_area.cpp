/*
 * Keeps a module directory, option sections and a process family table in memory that forked
 * processes share. Modules are entered as bytes copied into one room and known afterwards by
 * serial; links and runners keep an entry alive, and its slot is freed when both are gone. Methods
 * that touch the directory or the option sections hold one lock, while the private helpers expect
 * their caller to hold it already. Changes to the directory also raise a counter, so that a
 * process can notice them. The family table uses atomics instead of the lock, as signal handlers
 * read it.
 */
#include "os9/kernel/system_area.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <sys/mman.h>

#include "os9/defs.h"

using namespace os9_names;

namespace {
constexpr int header_size = M_Mode + 1;

uint8_t lower_case(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 0x20) : c;
}

// The test for pid > 0 matters because kill with 0 addresses the caller's whole process group.
// Only ESRCH counts as ended; a child that has exited but was not yet waited for still exists to
// kill.
bool ended(pid_t pid) {
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Memory from the fallback is neither shared nor zeroed, so initialise sets the fields itself.
system_area* make_area() {
    void* memory = mmap(nullptr, sizeof(system_area), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) memory = ::operator new(sizeof(system_area));
    return static_cast<system_area*>(memory);
}
} // namespace

// The holder of the lock may be a process that ended holding it (killed):
// the lock is robust, so the next one takes it over.
class area_lock {
public:
    explicit area_lock(system_area& area) : area(area) {
        // After EOWNERDEAD the lock is held, but it must be marked consistent before the unlock,
        // or no later lock would succeed. The mutex is not recursive: a method that holds it must
        // not call another that takes it.
        if (pthread_mutex_lock(&area.lock) == EOWNERDEAD) pthread_mutex_consistent(&area.lock);
    }
    ~area_lock() { pthread_mutex_unlock(&area.lock); }
    area_lock(const area_lock&) = delete;
    area_lock& operator=(const area_lock&) = delete;

private:
    system_area& area;
};

// The name ends at the byte with bit 7 set and gets no terminating zero, so callers need the
// length. Offset bytes 00 0D give 13; the bytes 41 E2 there give "ab" and length 2.
int module_name(const uint8_t* bytes, uint32_t size, char* name) {
    if (size < header_size) return 0;
    uint32_t offset = static_cast<uint32_t>(bytes[4] << 8 | bytes[5]);
    for (int length = 0; length < system_area::name_size; length++) {
        if (offset + length >= size) return 0;
        uint8_t c = bytes[offset + length];
        name[length] = static_cast<char>(lower_case(c & 0x7F));
        if (c & 0x80) return length + 1;
    }
    return 0;
}

system_area& system_area::run() {
    // The first call must come before the first fork, or parent and child would each make an area.
    static system_area* area = [] {
        system_area* made = make_area();
        made->initialise();
        return made;
    }();
    return *area;
}

void system_area::initialise() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&lock, &attributes);
    pthread_mutexattr_destroy(&attributes);
    new (&changes) std::atomic<uint32_t>(0);
    new (&terminal_user) std::atomic<pid_t>(0);
    for (auto& member : family)
        new (member) std::atomic<pid_t>[2] { 0, 0 };
    next_serial = 1;
    memset(modules, 0, sizeof modules);
    memset(terminals, 0, sizeof terminals);
    memset(paths, 0, sizeof paths);
    paths_made = 0;
}

// next_serial is not reset, so a serial from before does not match a module entered later.
void system_area::clear() {
    area_lock held(*this);
    memset(modules, 0, sizeof modules);
    changes.fetch_add(1);
}

// One link and two runners count as 3.
int system_area::links_of(const module_entry& entry) const {
    int count = entry.links;
    for (pid_t runner : entry.runners)
        if (runner > 0) count++;
    return count;
}

void system_area::remove_if_unused(module_entry& entry) {
    if (entry.serial == 0 || links_of(entry) != 0) return;
    entry.serial = 0;
    changes.fetch_add(1);
}

system_area::module_entry* system_area::entry_of(uint32_t serial) {
    if (serial == 0) return nullptr;
    for (module_entry& entry : modules)
        if (entry.serial == serial) return &entry;
    return nullptr;
}

// First fit among the stretches the modules leave between them.
int64_t system_area::free_stretch(uint32_t size) const {
    uint32_t start = 0;
    for (;;) {
        bool moved = false;
        for (const module_entry& entry : modules) {
            if (entry.serial == 0) continue;
            if (start < entry.offset + entry.size && entry.offset < start + size) {
                start = entry.offset + entry.size;
                moved = true;
            }
        }
        if (start + static_cast<uint64_t>(size) > module_room) return -1;
        if (!moved) return start;
    }
}

uint32_t system_area::enter(const uint8_t* module, uint32_t size, pid_t runner) {
    char name[name_size];
    int length = module_name(module, size, name);
    if (length == 0) return 0;
    area_lock held(*this);
    module_entry* same = nullptr;
    for (module_entry& entry : modules)
        if (entry.serial != 0 && entry.name_length == length &&
            memcmp(entry.name, name, length) == 0)
            same = &entry;
    // The revision is the low nibble of the attribute byte.
    bool replaces = same && (module[M_Revs] & RevsMask) > (room[same->offset + M_Revs] & RevsMask);
    // An equal revision keeps the module already there; revision 2 replaces 1.
    if (same && !replaces) {
        // The lasting count stops at 65535 instead of wrapping to 0, which would make a linked
        // module look unused.
        if (runner == 0) {
            if (same->links < 0xFFFF) same->links++;
        } else {
            for (pid_t& slot : same->runners)
                if (slot <= 0 || slot == runner) {
                    slot = runner;
                    break;
                }
        }
        changes.fetch_add(1);
        return same->serial;
    }
    module_entry* slot = nullptr;
    for (module_entry& entry : modules)
        if (entry.serial == 0 && !slot) slot = &entry;
    // The old entry is retired before the search for room, so its stretch can be used again.
    if (replaces) {
        same->serial = 0; // a process that has it keeps its copy
        if (!slot) slot = same;
    }
    int64_t offset = slot ? free_stretch(size) : -1;
    if (offset < 0) {
        changes.fetch_add(1);
        return 0;
    }
    *slot = module_entry{};
    slot->serial = next_serial++;
    // Serial 0 means a free slot, so the count skips it when it wraps.
    if (next_serial == 0) next_serial = 1;
    slot->offset = static_cast<uint32_t>(offset);
    slot->size = size;
    slot->links = runner == 0 ? 1 : 0;
    slot->runners[0] = runner;
    slot->name_length = static_cast<uint8_t>(length);
    memcpy(slot->name, name, length);
    memcpy(room + offset, module, size);
    changes.fetch_add(1);
    return slot->serial;
}

system_area::module_info system_area::find(const char* name, int length) {
    area_lock held(*this);
    for (const module_entry& entry : modules)
        if (entry.serial != 0 && entry.name_length == length &&
            memcmp(entry.name, name, length) == 0)
            return {entry.serial, entry.size, links_of(entry)};
    return {};
}

bool system_area::link(uint32_t serial) {
    area_lock held(*this);
    module_entry* entry = entry_of(serial);
    if (!entry) return false;
    if (entry->links < 0xFFFF) entry->links++;
    changes.fetch_add(1);
    return true;
}

void system_area::unlink(uint32_t serial) {
    area_lock held(*this);
    module_entry* entry = entry_of(serial);
    if (!entry) return;
    if (entry->links > 0) entry->links--;
    changes.fetch_add(1);
    remove_if_unused(*entry);
}

// Clears every slot that holds the runner, then frees the entry if no link or other runner keeps
// it.
void system_area::drop_runner(uint32_t serial, pid_t runner) {
    area_lock held(*this);
    module_entry* entry = entry_of(serial);
    if (!entry) return;
    for (pid_t& slot : entry->runners)
        if (slot == runner) slot = 0;
    changes.fetch_add(1);
    remove_if_unused(*entry);
}

void system_area::forget_ended_runners() {
    area_lock held(*this);
    for (module_entry& entry : modules) {
        if (entry.serial == 0) continue;
        bool changed = false;
        for (pid_t& slot : entry.runners)
            if (ended(slot)) {
                slot = 0;
                changed = true;
            }
        if (!changed) continue;
        changes.fetch_add(1);
        remove_if_unused(entry);
    }
}

bool system_area::copy(uint32_t serial, uint8_t* to, uint32_t space) {
    area_lock held(*this);
    module_entry* entry = entry_of(serial);
    if (!entry) return false;
    // Bytes beyond space are cut off, and the result is still true.
    memcpy(to, room + entry->offset, std::min(entry->size, space));
    return true;
}

bool system_area::matches(uint32_t serial, const uint8_t* bytes, uint32_t size) {
    area_lock held(*this);
    module_entry* entry = entry_of(serial);
    // The sizes are compared first, so memcmp stays within both modules.
    return entry && entry->size == size && memcmp(room + entry->offset, bytes, size) == 0;
}

int system_area::list(module_info (&listed)[module_slots]) {
    area_lock held(*this);
    int count = 0;
    for (const module_entry& entry : modules)
        if (entry.serial != 0) listed[count++] = {entry.serial, entry.size, links_of(entry)};
    return count;
}

// The pointer stays in use after the lock is released, which works because entries are not moved
// or freed here.
system_area::terminal_entry* system_area::terminal(dev_t device, const uint8_t* initial) {
    area_lock held(*this);
    for (terminal_entry& entry : terminals)
        if (entry.used && entry.device == device) return &entry;
    for (terminal_entry& entry : terminals) {
        if (entry.used) continue;
        entry.used = true;
        entry.device = device;
        entry.page_set = false;
        memcpy(entry.options, initial, option_size);
        return &entry;
    }
    return nullptr;
}

void system_area::enter_process(int id, pid_t pid, pid_t parent) {
    if (id <= 0 || id > 255) return;
    family[id][0].store(pid);
    family[id][1].store(parent);
}

// Takes no lock, since the handler may have interrupted its holder. A process counts as its own
// descendant. If 120 has parent 100, the second step finds 100; an unknown pid gives parent 0 and
// ends the walk. The limit of 256 steps stops a loop left by reused pids.
bool system_area::descends_from(pid_t pid, pid_t ancestor) const {
    for (int step = 0; step < 256 && pid > 0; step++) {
        if (pid == ancestor) return true;
        pid_t parent = 0;
        for (const auto& member : family)
            if (member[0].load() == pid) parent = member[1].load();
        pid = parent;
    }
    return false;
}

// The same file gets its old slot, refilled from initial. Otherwise the lowest made goes: unused
// slots (0) first, then the oldest, so with 5, 3 and 9 the 3 is overwritten.
uint8_t* system_area::path_options(dev_t device, ino_t inode, const uint8_t* initial) {
    area_lock held(*this);
    path_entry* slot = &paths[0];
    for (path_entry& entry : paths) {
        if (entry.made != 0 && entry.device == device && entry.inode == inode) {
            slot = &entry;
            break;
        }
        if (entry.made < slot->made) slot = &entry;
    }
    slot->device = device;
    slot->inode = inode;
    slot->made = ++paths_made;
    memcpy(slot->options, initial, option_size);
    return slot->options;
}
