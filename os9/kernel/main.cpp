// os9run: runs an OS-9 Level One command module on the host. The command
// (default "shell") is a module file in the execution directory; the other
// arguments become the OS-9 parameter string.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

#include "debug/debugger.h"
#include "debug/options.h"
#include "os9/io/standard_streams.h"
#include "os9/kernel/os9.h"

namespace {
// Before the machine, whose construction opens host files: a standard
// stream closed at the start keeps its number from them.
[[maybe_unused]] const bool streams_held = (hold_standard_streams(), true);
debug::observed<os9> machine;

constexpr int trace_details = 2;

void on_alarm(int) {
    signal(SIGALRM, on_alarm);
    machine.status();
}

// Registered after the machine is built, so it runs before the machine is
// destroyed at exit: no alarm may reach a machine that is gone.
void stop_status_timer() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    signal(SIGALRM, SIG_IGN);
}

constexpr const char* usage_line =
    "usage: os9run [-h | --help | --version] [--] [command [argument ...]]\n";

void print_usage() {
    printf("%s"
           "\n"
           "Runs the OS-9 Level One command module COMMAND (default: shell) from the\n"
           "execution directory /dd/CMDS, the CMDS directory of the OS-9 root; a\n"
           "COMMAND with a / that names a file (./hello, /tmp/hello) is that module\n"
           "file. The arguments, joined by spaces, become its parameter string.\n"
           "Options come before the command; -- ends them.\n"
           "\n"
           "Debugger options, before the command (os9run --debug cmd ...):\n"
           "  --debug            start in the debugger, at the module's entry\n"
           "  --break ADDR       run in the debugger, stopping at ADDR (repeatable)\n"
           "  --symbols FILE     the module's symbols (tavo-asm -s), moved to where the\n"
           "                     module was loaded\n"
           "Under the debugger the terminal's quit key (usually Ctrl-\\) stops the\n"
           "program and enters the debugger instead of sending the abort signal.\n"
           "\n"
           "Environment:\n"
           "  OSNINEDIR          the host directory that is the OS-9 root (else $HOME/OS9\n"
           "                     if it exists, else the root that comes with os9run)\n"
           "  OS9RUN_TRACE       1: a line for every service call on standard error,\n"
           "                     2: also the services' own detail lines\n"
           "  OS9RUN_TRACE_FILE  the file the trace goes to instead (appended to)\n"
           "  OS9RUN_HISTORY     the file that keeps the lines typed at a terminal\n"
           "\n"
           "Exit status: the program's F$Exit status; 1 when the command cannot be\n"
           "started, executes an invalid instruction or its output cannot be written;\n"
           "130 (131) when a keyboard interrupt (abort) ends it.\n",
           usage_line);
}

// The arguments joined by single spaces and ended by CR; false when they do
// not fit the parameter area.
bool build_parameters(int count, char** arguments, uint8_t* buffer) {
    size_t length = 0;
    for (int i = 0; i < count; i++) {
        size_t argument_length = strlen(arguments[i]);
        if (length + argument_length + 1 > os9::parameter_area_size) return false;
        memcpy(buffer + length, arguments[i], argument_length);
        length += argument_length;
        buffer[length++] = ' ';
    }
    if (length == 0) length = 1;
    buffer[length - 1] = '\r';
    return true;
}

// OS9RUN_TRACE and OS9RUN_TRACE_FILE; false after a message when they
// cannot be used.
bool set_up_trace() {
    const char* level_text = getenv("OS9RUN_TRACE");
    int level = 0;
    if (level_text && *level_text) {
        if (strlen(level_text) != 1 || level_text[0] < '0' || level_text[0] > '2') {
            fprintf(stderr, "os9run: OS9RUN_TRACE is %s; use 0, 1 or 2\n", level_text);
            return false;
        }
        level = level_text[0] - '0';
    }
    machine.trace_calls = level >= 1;
    machine.set_trace(level >= trace_details ? trace_details : 0);
    const char* file_name = getenv("OS9RUN_TRACE_FILE");
    if (level == 0 || !file_name || !*file_name) return true;
    FILE* file = fopen(file_name, "a");
    if (!file) {
        fprintf(stderr, "os9run: cannot open the trace file %s: %s\n", file_name, strerror(errno));
        return false;
    }
    // Every process of the run appends to it; whole lines keep them apart.
    setvbuf(file, nullptr, _IOLBF, 0);
    machine.trace_stream = file;
    return true;
}
[[noreturn]] void end_as_abort() {
    machine.end_process(128 + SIGQUIT);
}

// After the start: the debugger with the symbols moved to the module's
// place; exits on a file or breakpoint it cannot use.
debug::debugger& start_debugger(const debug::options& chosen) {
    static debug::debugger debugger(machine, {end_as_abort, os9::service_name});
    std::string error;
    uint16_t base = debug::debugger::module_start(machine.memory, machine.pc).value_or(0);
    if (chosen.symbols && !debugger.load_symbols(chosen.symbols, base, error)) {
        fprintf(stderr, "os9run: %s\n", error.c_str());
        exit(1);
    }
    for (const char* address : chosen.breaks) {
        if (!debugger.add_breakpoint(address, error)) {
            fprintf(stderr, "os9run: --break %s: %s\n", address, error.c_str());
            exit(1);
        }
    }
    machine.observer = &debugger;
    debugger.catch_debug_key();
    return debugger;
}

} // namespace

int main(int argc, char** argv) {
    debug::options debugging;
    // os9run's own options come before the command; all after it is the command's.
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; first++) {
        const char* option = argv[first];
        if (strcmp(option, "--") == 0) {
            first++;
            break;
        }
        if (int used = debugging.take_at(argc, argv, first, "os9run"); used != 0) {
            if (used < 0) return 1;
            first += used - 1;
            continue;
        }
        if (strcmp(option, "-h") == 0 || strcmp(option, "--help") == 0) {
            print_usage();
            return standard_output_intact() ? 0 : 1;
        }
        if (strcmp(option, "--version") == 0) {
            printf("os9run %s\n", TAVO_VERSION);
            return standard_output_intact() ? 0 : 1;
        }
        fprintf(stderr, "os9run: unknown option %s\n%s", option, usage_line);
        return 1;
    }
    argc -= first - 1;
    argv += first - 1;
    if (machine.names.root_missing) {
        fprintf(stderr, "os9run: set OSNINEDIR or HOME to locate the OS-9 root\n");
        return 1;
    }
    if (!set_up_trace()) return 1;
    machine.catch_signals();
    machine.catch_stop_signals();
    signal(SIGALRM, on_alarm);
    itimerval timer{};
    timer.it_value.tv_usec = 100000;
    timer.it_interval.tv_usec = 100000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    atexit(stop_status_timer);

    uint8_t parameters[os9::parameter_area_size];
    if (!build_parameters(argc > 2 ? argc - 2 : 0, argv + 2, parameters)) {
        fprintf(stderr, "os9run: the arguments do not fit the %d-byte OS-9 parameter area\n",
                os9::parameter_area_size);
        return 1;
    }
    const char* command = argc > 1 ? argv[1] : "shell";
    machine.cc &= static_cast<uint8_t>(~mc6809::C);
    machine.start_command(command, parameters);
    // The command names no device: there is nothing to run.
    if (machine.flag(mc6809::C)) {
        machine.f_perr();
        return 1;
    }
    if (debugging.wanted())
        start_debugger(debugging).run(debugging.stop_at_start);
    else
        machine.run();
    // Only the invalid-instruction report halts the CPU: the program crashed.
    machine.end_process(1);
}
