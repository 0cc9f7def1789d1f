#include "os9/kernel/process_ids.h"

#include <cerrno>
#include <csignal>
#include <new>
#include <sys/mman.h>

namespace {
constexpr size_t table_bytes = sizeof(std::atomic<pid_t>) * (process_ids::last + 1);
constexpr pid_t reserved = -1;
} // namespace

process_ids::process_ids() {
    void* memory =
        mmap(nullptr, table_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without shared memory each process keeps a table of its own: ids are
    // then unique among siblings only.
    shared = memory != MAP_FAILED;
    slots = shared ? new (memory) std::atomic<pid_t>[last + 1] : new std::atomic<pid_t>[last + 1];
    clear();
}

process_ids::~process_ids() {
    if (shared)
        munmap(slots, table_bytes);
    else
        delete[] slots;
}

void process_ids::clear() {
    for (int id = 0; id <= last; id++)
        slots[id].store(0);
}

// The holder of an id ended and was collected by someone else (an orphan's
// parent ended before it): its id is free again.
bool process_ids::taken_back(int id, pid_t holder) {
    if (holder <= 0 || kill(holder, 0) == 0 || errno != ESRCH) return false;
    return slots[id].compare_exchange_strong(holder, reserved);
}

int process_ids::reserve() {
    constexpr int count = last - first_child + 1;
    int previous = slots[0].load();
    if (previous < first_child) previous = first_child - 1;
    for (int step = 1; step <= count; step++) {
        int id = first_child + (previous - first_child + step) % count;
        pid_t holder = 0;
        if (slots[id].compare_exchange_strong(holder, reserved) || taken_back(id, holder)) {
            slots[0].store(id);
            return id;
        }
    }
    return 0;
}

void process_ids::assign(int id, pid_t pid) {
    if (id > 0 && id <= last) slots[id].store(pid);
}

void process_ids::release(int id) {
    if (id >= first_child && id <= last) slots[id].store(0);
}

pid_t process_ids::holder(int id) const {
    if (id <= 0 || id > last) return 0;
    pid_t pid = slots[id].load();
    return pid > 0 ? pid : 0;
}
