// OS-9 process ids, unique across one run of the runner. Every OS-9 process
// is a host process, so the table lives in memory that every process of the
// run shares: made by the first process, inherited by each fork.
#pragma once

#include <atomic>
#include <sys/types.h>

class process_ids {
public:
    static constexpr int first_child = 2;
    static constexpr int last = 255;

    process_ids();
    ~process_ids();
    process_ids(const process_ids&) = delete;
    process_ids& operator=(const process_ids&) = delete;

    // Takes the next free id after the last one given (so ids do not come
    // back at once); 0 when all are in use.
    int reserve();
    // The host process that has the id.
    void assign(int id, pid_t pid);
    void release(int id);
    // The host process that has the id, 0 when none (async-signal-safe).
    pid_t holder(int id) const;
    // Every id free again (a test harness starting over).
    void clear();

private:
    // Slot 0: the last id given. Others: 0 free, -1 reserved, else the pid.
    std::atomic<pid_t>* slots;
    bool shared;
    bool taken_back(int id, pid_t holder);
};
