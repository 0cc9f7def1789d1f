// OS-9 signals. The keyboard's interrupt and abort (host SIGINT and
// SIGQUIT, sent by the terminal to the whole foreground process group) and
// F$Send's signals (a queued host signal carrying the OS-9 code) reach the
// process here; a process with an intercept routine runs it at the next
// instruction boundary, one without ends with the signal code as its
// status. Also F$SSWI, which gives SWI and SWI3 routines of the program's.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "os9/defs.h"
#include "os9/io/devterm.h"
#include "os9/kernel/os9.h"

using namespace os9_names;

namespace {

constexpr int top_process = 1;
// The host's convention for a program ended by a signal.
constexpr int host_signal_status = 128;

os9* signalled_machine = nullptr;

int sent_signal() {
    return SIGRTMIN;
}

void on_keyboard(int host_signal) {
    int saved = errno;
    if (!signalled_machine->takes_keyboard_signal()) return; // another process's
    signalled_machine->receive_signal(host_signal == SIGINT ? S_Intrpt : S_Abort, host_signal);
    errno = saved;
}

void on_sent(int, siginfo_t* info, void*) {
    int saved = errno;
    if (info->si_code == SI_QUEUE) signalled_machine->receive_signal(info->si_value.sival_int, 0);
    errno = saved;
}

// Only wakes F$Sleep with X = 0.
void on_child(int) {}

void handle(int host_signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | (host_signal == SIGCHLD ? SA_NOCLDSTOP : 0);
    sigaction(host_signal, &action, nullptr);
}

} // namespace

void os9::catch_signals() {
    signalled_machine = this;
    handle(SIGINT, on_keyboard);
    handle(SIGQUIT, on_keyboard);
    handle(SIGCHLD, on_child);
    struct sigaction action {};
    action.sa_sigaction = on_sent;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigaction(sent_signal(), &action, nullptr);
    end_run_on_termination();
}

// Runs in a host signal handler: only async-signal-safe calls.
void os9::receive_signal(int code, int host_signal) {
    if (code == S_Wake) {
        process.woken = 1;
        return;
    }
    if (code != S_Kill && process.intercept_routine != 0) {
        if (process.pending_signal < 0) process.pending_signal = code;
        attention = 1;
        return;
    }
    // A keyboard signal reaches the parent at the same moment: a child
    // leaves the terminal to it (its exit or its F$Wait puts the terminal
    // right). The shell's prompt, or whatever comes next, starts on a line
    // of its own.
    bool top_keyboard = host_signal != 0 && process.id == top_process;
    stop_process(top_keyboard ? host_signal_status + host_signal : code, 0,
                 host_signal == 0 || process.id == top_process, top_keyboard);
}

void os9::deliver_signal() {
    int code = process.pending_signal;
    if (code < 0) return;
    process.pending_signal = -1;
    if (process.intercept_routine == 0) end_process(code);
    if (trace_calls)
        fprintf(trace_out(), "[%d] signal %d -> intercept %04x\n", process.id, code,
                process.intercept_routine);
    cc |= E;
    push_registers(0xFF, s, u);
    u = process.intercept_data;
    b = static_cast<uint8_t>(code);
    pc = process.intercept_routine;
}

void os9::attend() {
    finish_stop();
    deliver_signal();
}

// X = the routine (0: none), U = the data pointer it gets.
void os9::f_icpt() {
    process.intercept_routine = x;
    process.intercept_data = u;
}

// A = the process (the caller itself or a child by the id F$Fork gave),
// B = the signal code.
void os9::f_send() {
    int code = b;
    if (a == process.id) {
        if (code == S_Wake) return;
        if (code == S_Kill || process.intercept_routine == 0) {
            trace_call_ends_process(code);
            end_process(code);
        }
        if (process.pending_signal < 0) process.pending_signal = code;
        attention = 1;
        return;
    }
    pid_t child = process.child_pids[a];
    if (child <= 0 || host_send(child, code) != 0) set_error(E_IPrcID);
}

int os9::host_send(pid_t pid, int code) {
    sigval value{};
    value.sival_int = code;
    return sigqueue(pid, sent_signal(), value);
}

// A = 1 (SWI) or 3 (SWI3), X = the routine. SWI2 is the service call, so
// A = 2 changes nothing.
void os9::f_sswi() {
    if (a == 1 || a == 3)
        process.swi_routines[a] = x;
    else if (a != 2)
        set_error(E_ISWI);
}

// As the hardware takes SWI: the entire state stacked, interrupts masked.
void os9::on_swi() {
    if (process.swi_routines[1] == 0) return mc6809::on_swi();
    cc |= E;
    push_registers(0xFF, s, u);
    cc |= I | F;
    pc = process.swi_routines[1];
}

void os9::on_swi3() {
    if (process.swi_routines[3] == 0) return mc6809::on_swi3();
    cc |= E;
    push_registers(0xFF, s, u);
    pc = process.swi_routines[3];
}
