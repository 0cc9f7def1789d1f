// The ends of a process that lose nothing. A stop signal (SIGTERM, SIGHUP,
// or a keyboard signal that ends a process without an intercept routine)
// ends the process at the next instruction boundary, once every path's
// buffered output has gone out and the terminal is given back, the way the
// signal ends it; while the process waits with nothing buffered it ends at
// once. Every other end sends out what the paths still buffer too, and
// says what the host refused.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

#include "os9/io/fdes.h"
#include "os9/io/host_terminal.h"
#include "os9/io/standard_streams.h"
#include "os9/kernel/os9.h"

namespace {

constexpr int top_process = 1;
// A stopped process that has not reached its boundary by then (blocked
// writing to a pipe that no one empties) ends without that output.
constexpr unsigned stop_deadline_seconds = 2;

// How a stopped process ends. Written by the signal handlers.
struct stop_request {
    volatile sig_atomic_t pending;
    volatile sig_atomic_t host_signal; // raised at the end; 0: exit with status
    volatile sig_atomic_t status;
    volatile sig_atomic_t give_back_terminal;
    volatile sig_atomic_t newline; // a line end on standard error first
};

stop_request stop{};
os9* stopping_machine = nullptr;

// Async-signal-safe.
[[noreturn]] void end_stopped() {
    if (stop.give_back_terminal) restore_host_terminal();
    if (stop.newline && ::write(STDERR_FILENO, "\n", 1) < 0) {
    }
    if (int host_signal = stop.host_signal) {
        signal(host_signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, host_signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(host_signal);
    }
    _exit(stop.status);
}

void on_stop_deadline(int) {
    end_stopped();
}

// The run's 100 ms status timer gives way: the process is ending.
void arm_stop_deadline() {
    struct sigaction action {};
    action.sa_handler = on_stop_deadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(stop_deadline_seconds);
}

void on_stop(int host_signal) {
    int saved = errno;
    stopping_machine->end_other_processes();
    stopping_machine->stop_process(0, host_signal, true, false);
    errno = saved;
}

// A request that came just before a fork was the parent's.
void forget_stop_in_child() {
    stop.pending = 0;
}

} // namespace

// A signal the process was started with ignored (nohup) stays ignored.
void os9::catch_stop_signals() {
    stopping_machine = this;
    for (int host_signal : {SIGTERM, SIGHUP}) {
        struct sigaction current {};
        sigaction(host_signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_stop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(host_signal, &action, nullptr);
    }
    // A file size limit makes writes fail, which the program is told of.
    signal(SIGXFSZ, SIG_IGN);
    static bool registered = false;
    if (!registered) pthread_atfork(nullptr, nullptr, forget_stop_in_child);
    registered = true;
}

// A second request while the first waits for its boundary (a process that
// does not get there, blocked writing to a pipe no one empties) ends at
// once; so does the deadline.
void os9::stop_process(int status, int host_signal, bool give_back_terminal, bool newline) {
    bool again = stop.pending != 0;
    stop.status = status;
    stop.host_signal = host_signal;
    stop.give_back_terminal = give_back_terminal;
    stop.newline = newline;
    stop.pending = 1;
    if (again || output_all_flushed()) end_stopped();
    arm_stop_deadline();
    attention = 1;
}

bool os9::stop_requested() const {
    return stop.pending != 0;
}

void os9::finish_stop() {
    if (!stop.pending) return;
    send_out_paths();
    fflush(nullptr);
    end_stopped();
}

int os9::send_out_paths() {
    int first_failure = 0;
    for (int number = 0; number < path_table::slots; number++) {
        fdes* path = paths[number];
        bool seen = false;
        for (int earlier = 0; earlier < number; earlier++)
            seen = seen || paths[earlier] == path;
        if (!path || seen) continue;
        int code = path->flush();
        if (code == 0) continue;
        if (first_failure == 0) first_failure = code;
        if (const char* name = path->host_name())
            fprintf(stderr, "os9run: cannot write %s: %s\n", name, strerror(path->host_errno));
    }
    return first_failure;
}

// The run's status is the host's: 1 when output was lost. A child's goes to
// its parent as an OS-9 error code, which says what was lost.
int os9::status_after_output(int status) {
    int failure = send_out_paths();
    if (process.id != top_process) return status == 0 ? failure : status;
    if (!standard_output_intact()) return 1;
    return status == 0 && failure ? 1 : status;
}
