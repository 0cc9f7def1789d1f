// Process services. One OS-9 process is one host process: a fork makes the
// child, exit ends the process, wait collects a child's status. The
// runner's command is process 1; every child gets an id of its own from the
// table the whole run shares.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "os9/defs.h"
#include "os9/io/devterm.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"
#include "os9/kernel/system_area.h"

using namespace os9_names;

namespace {
constexpr uint8_t carriage_return = 0x0D;
constexpr int top_process = 1;

// Trace text: the bytes up to and including the first CR.
void print_to_cr(FILE* stream, const uint8_t* bytes, int32_t limit) {
    for (int32_t i = 0; i < limit; i++) {
        fputc(bytes[i], stream);
        if (bytes[i] == carriage_return) break;
    }
}
} // namespace

void os9::f_fork() {
    if (trace_level != 0) fprintf(trace_out(), "'os9::f_fork\n");
    uint8_t parameters[parameter_area_size];
    if (!copy_parameters(parameters)) {
        set_error(E_IForkP);
        return;
    }
    // A name that cannot become a path would fail in the child, which then
    // went on with the parent's program: refuse it before there is a child.
    char path[512];
    uint16_t name_length = make_path(memory + x, path, 1);
    if (path[0] == '\0') {
        set_error(E_BPNam);
        return;
    }
    // The data area asked for (B pages) must be there before there is a child.
    if (set_error(requested_memory_error(memory + x, b)) != 0) return;
    int id = processes.reserve();
    if (id == 0) {
        set_error(E_PrcFul);
        return;
    }
    // Output still buffered at the fork would be written by both processes.
    fflush(nullptr);
    for (fdes* path_descriptor : paths)
        if (path_descriptor) path_descriptor->sync();
    // A signal for the child waits until it is a process of its own, with
    // no intercept routine of its parent's.
    sigset_t blocked, before;
    signals_to_wait_for(&blocked);
    sigprocmask(SIG_BLOCK, &blocked, &before);
    pid_t child = host_fork();
    if (child == 0) become_child(id);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (child < 0) {
        processes.release(id);
        set_error(E_PrcFul);
        return;
    }
    if (child == 0) {
        process.requested_data_pages = b;
        start_program(reinterpret_cast<const char*>(memory + x), parameters);
        return;
    }
    processes.assign(id, child);
    process.child_pids[id] = child;
    process.last_child = child;
    x = static_cast<uint16_t>(x + name_length);
    a = static_cast<uint8_t>(id);
}

// The new process has no children, no intercept, no F$SSWI routine and no
// signal of its parent's: they lie in the parent's program. It answers to
// its own id.
void os9::become_child(int id) {
    process_state child;
    child.id = static_cast<uint8_t>(id);
    process = child;
    processes.assign(id, getpid());
    system_area::run().enter_process(id, getpid(), getppid());
    traced_call[0] = '\0';   // the parent's line, written by the parent
    view.program_serial = 0; // the parent's program is the parent's
}

// The host signals that carry OS-9 signals.
void os9::signals_to_wait_for(sigset_t* set) {
    sigemptyset(set);
    for (int host_signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGRTMIN})
        sigaddset(set, host_signal);
}

// The id F$Fork gave the host child, and the id free for a new process.
uint8_t os9::collect_child(pid_t pid) {
    for (int id = process_ids::first_child; id <= process_ids::last; id++) {
        if (process.child_pids[id] != pid) continue;
        process.child_pids[id] = 0;
        processes.release(id);
        return static_cast<uint8_t>(id);
    }
    return 0;
}

void os9::f_wait() {
    flush_waiting_output();
    hand_keyboard_to_child();
    int status;
    pid_t child;
    process.waiting_for_child = 1;
    while ((child = host_wait(&status)) < 0 && errno == EINTR) {
    }
    process.waiting_for_child = 0;
    if (child < 0) {
        set_error(E_NoChld);
        return;
    }
    settle_host_terminal();                    // however the child ended
    system_area::run().forget_ended_runners(); // one killed cannot say it ended
    a = collect_child(child);
    // A child killed by a host signal has no exit code; it did not succeed.
    b = WIFEXITED(status) ? static_cast<uint8_t>(WEXITSTATUS(status)) : E_PrcAbt;
}

void os9::f_chain() {
    uint8_t parameters[parameter_area_size];
    if (!copy_parameters(parameters)) {
        set_error(E_IForkP);
        return;
    }
    if (trace_level != 0) {
        fprintf(trace_out(), "'os9::f_chain: ");
        print_to_cr(trace_out(), memory + x, image_end - x);
        fprintf(trace_out(), " ");
        print_to_cr(trace_out(), parameters, parameter_area_size);
        fprintf(trace_out(), "\n");
    }
    if (set_error(requested_memory_error(memory + x, b)) != 0) return;
    process.requested_data_pages = b;
    start_program(reinterpret_cast<const char*>(memory + x), parameters);
}

// A child's error is its parent's to report, as a shell does.
void os9::f_exit() {
    trace_call_ends_process(b);
    if (b != 0 && process.id == top_process) report_command_error(b);
    leave_program();
    end_process(b);
}

// X = ticks of the system clock (60 a second): 0 sleeps until a signal,
// 1 only gives up the time slice. X = the ticks left when a signal ends it.
void os9::f_sleep() {
    flush_waiting_output();
    if (x == 1) {
        x = 0;
        return;
    }
    if (x == 0) {
        host_pause();
        return;
    }
    x = static_cast<uint16_t>(host_sleep(x));
}

void os9::end_process(int status) {
    exit(status_after_output(status));
}

pid_t os9::host_fork() {
    return fork();
}

pid_t os9::host_wait(int* status) {
    return wait(status);
}

// The runner's 100 ms alarm interrupts the host call, so it sleeps on until
// the time is up or a signal comes.
unsigned os9::host_sleep(unsigned ticks) {
    constexpr long ticks_per_second = 60;
    timespec remaining{static_cast<time_t>(ticks / ticks_per_second),
                       static_cast<long>(ticks % ticks_per_second) *
                           (1000000000L / ticks_per_second)};
    bool interrupted = false;
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR)
        if (signal_arrived()) {
            interrupted = true;
            break;
        }
    process.woken = 0;
    if (!interrupted) return 0;
    return static_cast<unsigned>(remaining.tv_sec * ticks_per_second +
                                 remaining.tv_nsec / (1000000000L / ticks_per_second));
}

// The signals stay blocked between the test and the wait, so that none
// slips in after the test and leaves the process asleep.
void os9::host_pause() {
    sigset_t blocked, before;
    signals_to_wait_for(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &before);
    siginfo_t ended{};
    while (!signal_arrived()) {
        ended.si_pid = 0;
        int waited = waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && ended.si_pid != 0) break; // a child ended
        sigsuspend(&before);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    process.woken = 0;
}

void os9::f_id() {
    a = process.id;
    y = static_cast<uint16_t>(getuid());
}

// F$SPrior: every OS-9 process is a host process of its own, so there are
// no priorities to set.
void os9::f_sprior() {}

// Copies the parameter string at U, CR included, before a start overwrites
// it. False when no CR lies within the parameter area or the image.
bool os9::copy_parameters(uint8_t* buffer) {
    for (int i = 0; i < parameter_area_size && u + i < image_end; i++) {
        buffer[i] = memory[u + i];
        if (buffer[i] == carriage_return) return true;
    }
    return false;
}
