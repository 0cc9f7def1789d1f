// Entry of the stand-alone board programs. One source, built twice:
//   tavo       BOARD_IO_BASE=0xC000 BOARD_LOADER=load_intelhex BOARD_IGNORE_SIGINT=1
//   tavo-srec  BOARD_IO_BASE=0xFF40 BOARD_LOADER=load_srec     BOARD_IGNORE_SIGINT=0
// BOARD_USAGE_NAMES_INVOCATION chooses between the fixed program name in
// the usage line and the name the program was invoked by.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "board/sys.h"
#include "debug/debugger.h"

namespace {

// The one machine, constructed before main and destroyed at normal exit;
// the debugger watches it when asked.
debug::observed<sys> board(BOARD_IO_BASE);

console& terminal() {
    return board.serial.terminal;
}

// The timer: output reaches standard output within one period, and the
// status display is refreshed once a second.
constexpr int timer_period_ms = 10;
constexpr int ticks_per_status = 1000 / timer_period_ms;
int ticks = 0; // touched by the handler only

void on_timer(int) {
    board.attention = 1; // flush at the next instruction boundary
    if (++ticks < ticks_per_status) return;
    ticks = 0;
    board.status();
}

// The ways out from outside the program: the escape key (the terminal's
// quit key), SIGTERM, SIGHUP, SIGPIPE, and Ctrl-C in tavo-srec. The run
// stops at the next instruction boundary; main then flushes, restores the
// terminal and ends as the signal asks.
volatile sig_atomic_t stop_signal = 0;

void on_stop(int signal_number) {
    stop_signal = signal_number;
    board.halted = 1;
}

void handle(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void start_timer() {
    // Restarted calls: a tick must not end a read or a write of the program.
    handle(SIGALRM, on_timer, SA_RESTART);
    itimerval period{{0, timer_period_ms * 1000}, {0, timer_period_ms * 1000}};
    setitimer(ITIMER_REAL, &period, nullptr);
}

// Runs at exit before the board is destroyed (it was registered after the
// board was constructed), so a late tick never shows a destroyed machine.
void stop_timer() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
}

void set_up_stop_signals() {
    // Not restarted: a write blocked on a full pipe gives way to the stop.
    handle(SIGQUIT, on_stop, 0);
    handle(SIGTERM, on_stop, 0);
    handle(SIGHUP, on_stop, 0);
    handle(SIGPIPE, on_stop, 0); // standard output's reader went away (tavo x.hex | head)
    if constexpr (BOARD_IGNORE_SIGINT)
        signal(SIGINT, SIG_IGN);
    else
        handle(SIGINT, on_stop, 0);
}

// After a stop by signal: the escape ends the program like a halt, with
// status 0; any other signal ends it by that signal, as it would have
// without the board's handler.
[[noreturn]] void end_by(int signal_number) {
    fflush(nullptr); // the program's output and the trace
    terminal().restore();
    if (signal_number == SIGQUIT) {
        fputs("\r\nstopped by the escape key\r\n", stderr);
        exit(0);
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    _exit(128 + signal_number);
}

const char* usage_name(const char* invocation) {
    return BOARD_USAGE_NAMES_INVOCATION ? invocation : BOARD_NAME;
}

void print_usage(FILE* stream, const char* invocation) {
    fprintf(stream, "usage: %s [options] <%s>\n", usage_name(invocation), BOARD_FILE_KIND);
}

void print_help(const char* invocation) {
    print_usage(stdout, invocation);
    printf("Runs a 6809 program from %s on a board with 64 KiB of RAM and a\n"
           "serial port at $%04X (status/control) and $%04X (data) on this terminal.\n"
           "\n"
           "  --line          line mode: the terminal edits and echoes a line, Return\n"
           "                  arrives as LF (without it, on a terminal, each key goes to\n"
           "                  the program as it is typed, unechoed, Return as CR)\n"
           "  --trace FILE    write one line per executed instruction to FILE\n"
           "  --debug         start in the debugger, before the first instruction\n"
           "  --break ADDR    run in the debugger, stopping at ADDR (repeatable)\n"
           "  --symbols FILE  the program's symbols for the debugger (tavo-asm -s)\n"
           "  -h, --help      show this help\n"
           "  --version       show the version\n"
           "\n"
           "The program ends when it executes an invalid instruction: the board reports\n"
           "it on standard error and exits with status 0. When standard input is not a\n"
           "terminal, its end reads as endless $FF bytes.\n"
           "To stop the board, press Ctrl-] (in line mode: the terminal's quit key,\n"
           "usually Ctrl-\\); under the debugger the same key stops the program and\n"
           "enters the debugger.%s\n",
           BOARD_FILE_DESCRIPTION, BOARD_IO_BASE, BOARD_IO_BASE + 1,
           BOARD_IGNORE_SIGINT ? "\nCtrl-C reaches the program as $03 (in line mode it is ignored)."
                               : " Ctrl-C stops it too.");
}

struct options {
    const char* image = nullptr;
    const char* trace = nullptr;
    bool line_mode = false;
    bool debug = false; // start stopped in the debugger
    std::vector<const char*> breaks;
    const char* symbols = nullptr;
    bool debugging() const { return debug || !breaks.empty() || symbols; }
};

// Exits for --help, --version and wrong use.
options parse(int argc, char* argv[]) {
    options chosen;
    int files = 0;
    bool only_files = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (only_files || arg[0] != '-' || arg[1] == '\0') {
            chosen.image = arg;
            files++;
        } else if (strcmp(arg, "--") == 0) {
            only_files = true;
        } else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            print_help(argv[0]);
            exit(0);
        } else if (strcmp(arg, "--version") == 0) {
            printf("%s %s\n", BOARD_NAME, BOARD_VERSION);
            exit(0);
        } else if (strcmp(arg, "--line") == 0) {
            chosen.line_mode = true;
        } else if (strcmp(arg, "--trace") == 0 && i + 1 < argc) {
            chosen.trace = argv[++i];
        } else if (strcmp(arg, "--debug") == 0) {
            chosen.debug = true;
        } else if (strcmp(arg, "--break") == 0 && i + 1 < argc) {
            chosen.breaks.push_back(argv[++i]);
        } else if (strcmp(arg, "--symbols") == 0 && i + 1 < argc) {
            chosen.symbols = argv[++i];
        } else {
            const char* missing = strcmp(arg, "--break") == 0 ? "missing address after the"
                                  : strcmp(arg, "--trace") == 0 || strcmp(arg, "--symbols") == 0
                                      ? "missing file after the"
                                      : "unknown";
            fprintf(stderr, "%s: %s option: %s\n", usage_name(argv[0]), missing, arg);
            files = -1;
            break;
        }
    }
    if (files != 1) {
        print_usage(stderr, argv[0]);
        exit(1);
    }
    return chosen;
}

[[noreturn]] void end_as_escape() {
    end_by(SIGQUIT);
}

// The debugger, set up before the terminal leaves its line mode; exits on
// a symbol file or a breakpoint it cannot use.
debug::debugger* start_debugger(const options& chosen, const char* invocation) {
    static debug::debugger debugger(board, {end_as_escape, nullptr});
    std::string error;
    if (chosen.symbols && !debugger.load_symbols(chosen.symbols, 0, error)) {
        fprintf(stderr, "%s: %s\n", usage_name(invocation), error.c_str());
        exit(1);
    }
    for (const char* address : chosen.breaks) {
        if (!debugger.add_breakpoint(address, error)) {
            fprintf(stderr, "%s: --break %s: %s\n", usage_name(invocation), address, error.c_str());
            exit(1);
        }
    }
    board.observer = &debugger;
    return &debugger;
}

} // namespace

int main(int argc, char* argv[]) {
    options chosen = parse(argc, argv);
    FILE* trace = nullptr;
    if (chosen.trace) {
        trace = fopen(chosen.trace, "w");
        if (!trace) {
            perror(chosen.trace);
            return 1;
        }
        board.trace_instructions(trace);
    }
    // The end record sets pc; the processor is not reset again, so the
    // file's reset vector is not used at start.
    board.BOARD_LOADER(chosen.image);

    debug::debugger* debugger = chosen.debugging() ? start_debugger(chosen, argv[0]) : nullptr;

    atexit(stop_timer);
    set_up_stop_signals();
    if (debugger) debugger->catch_debug_key();
    start_timer();
    if (!chosen.line_mode) terminal().serial_terminal_mode(BOARD_IGNORE_SIGINT);
    // A stop signal before the run leaves nothing to run.
    if (!stop_signal && debugger)
        debugger->run(chosen.debug);
    else if (!stop_signal)
        board.run();
    if (stop_signal) end_by(stop_signal);
    if (trace) fclose(trace);
    return 0;
}
