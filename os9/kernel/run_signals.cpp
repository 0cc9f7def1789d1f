// What reaches the run as a whole: the keyboard's interrupt and abort go,
// as on OS-9, to the process that last used the terminal (a process waiting
// for its child hands them on to it); SIGTERM or SIGHUP of the runner's own
// process ends every process of the run, and the terminal is given back.
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "os9/io/devterm.h"
#include "os9/kernel/os9.h"
#include "os9/kernel/system_area.h"

namespace {
constexpr int top_process = 1;

os9* ending_machine = nullptr;

bool is_gone(pid_t pid) {
    return pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH);
}

} // namespace

// The process that used the terminal last takes them, and so does each
// process waiting for it in F$Wait up its line of parents (the shell whose
// command it is); a process in the background does not. Async-signal-safe.
bool os9::takes_keyboard_signal() const {
    system_area& area = system_area::run();
    pid_t user = area.terminal_user.load();
    pid_t self = getpid();
    if (user == self) return true;
    // No process of the run uses the terminal now: the runner's own takes it.
    if (is_gone(user)) return process.id == top_process;
    return process.waiting_for_child && area.descends_from(user, self);
}

// The child this process waits for gets the keyboard's signals meanwhile,
// as the process that waits is not using the terminal.
void os9::hand_keyboard_to_child() {
    system_area& area = system_area::run();
    if (area.terminal_user.load() != getpid() || is_gone(process.last_child)) return;
    area.terminal_user.store(process.last_child);
}

void os9::end_run_on_termination() {
    ending_machine = this;
    system_area::run().enter_process(process.id, getpid(), 0);
}

// Runs in a stop signal's handler: only async-signal-safe calls.
void os9::end_other_processes() const {
    if (ending_machine != this || process.id != top_process) return;
    for (int id = process_ids::first_child; id <= process_ids::last; id++)
        if (pid_t pid = processes.holder(id); pid > 0 && pid != getpid()) kill(pid, SIGTERM);
}
