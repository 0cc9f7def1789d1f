// Process services. One OS-9 process is one host process: a fork makes the
// child, exit ends the process, wait collects a child's status. The
// runner's command is process 1; every child gets an id of its own from the
// table the whole run shares.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

#include "os9/io/devterm.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"

namespace {
constexpr uint8_t carriage_return = 0x0D;
constexpr int32_t image_end = 0x10000;
constexpr int top_process = 1;

// Trace text: the bytes up to and including the first CR.
void print_to_cr(FILE* stream, const uint8_t* bytes, int32_t limit) {
    for (int32_t i = 0; i < limit; i++) {
        fputc(bytes[i], stream);
        if (bytes[i] == carriage_return) break;
    }
}
} // namespace

void os9::f_unlink() {}

void os9::f_fork() {
    if (trace_level != 0) fprintf(trace_out(), "'os9::f_fork\n");
    uint8_t parameters[parameter_area_size];
    if (!copy_parameters(parameters)) {
        set_error(230);
        return;
    }
    // A name that cannot become a path would fail in the child, which then
    // went on with the parent's program: refuse it before there is a child.
    char path[512];
    uint16_t name_length = make_path(memory + x, path, 1);
    if (path[0] == '\0') {
        set_error(215);
        return;
    }
    int id = processes.reserve();
    if (id == 0) {
        set_error(229);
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
        set_error(229);
        return;
    }
    if (child == 0) {
        start_program(reinterpret_cast<const char*>(memory + x), parameters);
        return;
    }
    processes.assign(id, child);
    child_pids[id] = child;
    x = static_cast<uint16_t>(x + name_length);
    a = static_cast<uint8_t>(id);
}

// The new process has no children, no intercept and no signal of its
// parent's; it answers to its own id.
void os9::become_child(int id) {
    process_id = static_cast<uint8_t>(id);
    processes.assign(id, getpid());
    for (pid_t& pid : child_pids)
        pid = 0;
    intercept_routine = 0;
    intercept_data = 0;
    pending_signal = -1;
    woken = 0;
    traced_call[0] = '\0'; // the parent's line, written by the parent
}

// The host signals that carry OS-9 signals.
void os9::signals_to_wait_for(sigset_t* set) {
    sigemptyset(set);
    for (int host_signal : {SIGINT, SIGQUIT, SIGRTMIN})
        sigaddset(set, host_signal);
}

// The id F$Fork gave the host child, and the id free for a new process.
uint8_t os9::collect_child(pid_t pid) {
    for (int id = process_ids::first_child; id <= process_ids::last; id++) {
        if (child_pids[id] != pid) continue;
        child_pids[id] = 0;
        processes.release(id);
        return static_cast<uint8_t>(id);
    }
    return 0;
}

void os9::f_wait() {
    flush_waiting_output();
    int status;
    pid_t child;
    while ((child = host_wait(&status)) < 0 && errno == EINTR) {
    }
    if (child < 0) {
        set_error(226);
        return;
    }
    settle_host_terminal(); // however the child ended
    a = collect_child(child);
    // A child killed by a host signal has no exit code; it did not succeed.
    b = WIFEXITED(status) ? static_cast<uint8_t>(WEXITSTATUS(status)) : 228;
}

void os9::f_chain() {
    uint8_t parameters[parameter_area_size];
    if (!copy_parameters(parameters)) {
        set_error(230);
        return;
    }
    if (trace_level != 0) {
        fprintf(trace_out(), "'os9::f_chain: ");
        print_to_cr(trace_out(), memory + x, image_end - x);
        fprintf(trace_out(), " ");
        print_to_cr(trace_out(), parameters, parameter_area_size);
        fprintf(trace_out(), "\n");
    }
    start_program(reinterpret_cast<const char*>(memory + x), parameters);
}

// A child's error is its parent's to report, as a shell does.
void os9::f_exit() {
    trace_call_ends_process(b);
    if (b != 0 && process_id == top_process) report_command_error(b);
    end_process(b);
}

void os9::f_mem() {
    y = static_cast<uint16_t>(data_top);
    d = static_cast<uint16_t>(static_cast<uint16_t>(data_top) - static_cast<uint16_t>(data_base));
}

// Whole seconds, as the host sleeps; the runner's 100 ms alarm interrupts
// the host call, so it sleeps on until the time is up or a signal comes.
void os9::f_sleep() {
    flush_waiting_output();
    if (x == 1) return;
    if (x == 0) {
        host_pause();
        return;
    }
    host_sleep(x / 100);
}

void os9::end_process(int status) {
    exit(status);
}

pid_t os9::host_fork() {
    return fork();
}

pid_t os9::host_wait(int* status) {
    return wait(status);
}

void os9::host_sleep(unsigned seconds) {
    timespec remaining{static_cast<time_t>(seconds), 0};
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR && !signal_arrived()) {
    }
    woken = 0;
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
    woken = 0;
}

void os9::f_id() {
    a = process_id;
    y = static_cast<uint16_t>(getuid());
}

// Bit 0 is the most significant bit of the byte at X. A range that runs
// past the end of the image stops there.
void os9::f_allbit() {
    for (int32_t i = d; i < d + y && x + i / 8 < image_end; i++)
        memory[x + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

void os9::f_delbit() {
    for (int32_t i = d; i < d + y && x + i / 8 < image_end; i++)
        memory[x + i / 8] &= static_cast<uint8_t>(~(0x80 >> (i % 8)));
}

// The year counts from 1900 as OS-9 defines it (2026 is 126).
void os9::f_time() {
    time_t now = time(nullptr);
    const tm* local = localtime(&now);
    if (!local) return;
    const uint8_t packet[6] = {
        static_cast<uint8_t>(local->tm_year), static_cast<uint8_t>(local->tm_mon + 1),
        static_cast<uint8_t>(local->tm_mday), static_cast<uint8_t>(local->tm_hour),
        static_cast<uint8_t>(local->tm_min),  static_cast<uint8_t>(local->tm_sec),
    };
    for (int i = 0; i < 6; i++)
        write(static_cast<uint16_t>(x + i), packet[i]);
}

// Copies the parameter string at U, CR included, before a start overwrites
// it. False when no CR lies within the parameter area or the image.
bool os9::copy_parameters(uint8_t* buffer) {
    for (int i = 0; i < parameter_area_size && u + i < image_end; i++) {
        buffer[i] = memory[u + i];
        if (buffer[i] == carriage_return) return true;
    }
    return false;
}
