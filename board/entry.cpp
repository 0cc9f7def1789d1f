// Entry of the stand-alone board programs. One source, built twice:
//   tavo       BOARD_IO_BASE=0xC000 BOARD_LOADER=load_intelhex BOARD_IGNORE_SIGINT=1
//   tavo-srec  BOARD_IO_BASE=0xFF40 BOARD_LOADER=load_srec     BOARD_IGNORE_SIGINT=0
// BOARD_IGNORE_SIGINT: on a terminal, Ctrl-C goes to the program as $03.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
// quit key), SIGTERM, SIGHUP, SIGPIPE, and Ctrl-C in tavo-srec, or in tavo
// when its input is not the terminal. The run stops at the next
// instruction boundary; main then flushes, restores the terminal and ends
// as the signal asks.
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

// Ctrl-C reaches a program on the terminal as $03 in tavo; where the
// program's input is not the terminal, Ctrl-C ends the board as it ends a
// filter. An interrupt the board was started to ignore (a background job)
// stays ignored.
void set_up_stop_signals() {
    // Not restarted: a write blocked on a full pipe gives way to the stop.
    handle(SIGQUIT, on_stop, 0);
    handle(SIGTERM, on_stop, 0);
    handle(SIGHUP, on_stop, 0);
    handle(SIGPIPE, on_stop, 0); // standard output's reader went away (tavo x.hex | head)
    struct sigaction inherited {};
    sigaction(SIGINT, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN) return;
    if (BOARD_IGNORE_SIGINT && terminal().is_terminal())
        signal(SIGINT, SIG_IGN);
    else
        handle(SIGINT, on_stop, 0);
}

// A failed write of standard output ends the board with status 1 and one
// message, as file utilities do; a reader that went away is not a failure
// of the board (SIGPIPE ends it, as before).
int output_status() {
    terminal().flush();
    int error = terminal().output_error();
    if (error == 0 || error == EPIPE) return 0;
    fprintf(stderr, "%s: standard output: %s\n", BOARD_NAME, strerror(error));
    return 1;
}

// After a stop by signal: the escape ends the program like a halt (status
// 0, or 1 when standard output failed); any other signal ends it by that
// signal, as it would have without the board's handler.
[[noreturn]] void end_by(int signal_number) {
    // After Ctrl-C on the terminal the cursor starts a new line.
    if (signal_number == SIGINT && terminal().is_terminal() && isatty(STDOUT_FILENO))
        terminal().end_line();
    int status = output_status();
    fflush(nullptr); // the trace
    terminal().restore();
    if (signal_number == SIGQUIT) {
        fputs("\r\nstopped by the escape key\r\n", stderr);
        exit(status);
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    _exit(128 + signal_number);
}

void print_usage(FILE* stream) {
    fprintf(stream, "usage: %s [options] <%s>\n", BOARD_NAME, BOARD_FILE_KIND);
}

void print_help() {
    print_usage(stdout);
    printf("Runs a 6809 program from %s on a board with 64 KiB of RAM and a\n"
           "serial port at $%04X (status/control) and $%04X (data) on this terminal.\n"
           "\n"
           "  --line            line mode: the terminal edits and echoes a line, Return\n"
           "                    arrives as LF (without it, on a terminal, each key goes\n"
           "                    to the program as it is typed, unechoed, Return as CR)\n"
           "  --backspace=del   the erase key (Backspace) as the terminal sends it,\n"
           "                    usually $7F (without it: $08)\n"
           "  --raw-input       every input byte as soon as it comes (without it, the\n"
           "                    byte after a line end that came with it waits until\n"
           "                    the program waits for input)\n"
           "  --exit-at-eof     at the end of input no byte is waiting, and once the\n"
           "                    program waits for one the board ends with status 0\n"
           "  --trace FILE      write one line per executed instruction to FILE\n"
           "  --debug           start in the debugger, before the first instruction\n"
           "  --break ADDR      run in the debugger, stopping at ADDR (repeatable)\n"
           "  --symbols FILE    the program's symbols for the debugger (tavo-asm -s)\n"
           "  -h, --help        show this help\n"
           "  --version         show the version\n"
           "\n"
           "The program ends when it executes an invalid instruction: the board reports\n"
           "it on standard error and exits with status 0. When standard input is not a\n"
           "terminal, its end reads as endless $FF bytes (unless --exit-at-eof).\n"
           "To stop the board, press Ctrl-] (in line mode: the terminal's quit key,\n"
           "usually Ctrl-\\); under the debugger the same key stops the program and\n"
           "enters the debugger.%s\n",
           BOARD_FILE_DESCRIPTION, BOARD_IO_BASE, BOARD_IO_BASE + 1,
           BOARD_IGNORE_SIGINT ? "\nCtrl-C reaches the program as $03 (in line mode it is "
                                 "ignored);\nwhen standard input is not the terminal, it stops "
                                 "the board."
                               : " Ctrl-C stops it too.");
}

struct options {
    const char* image = nullptr;
    const char* trace = nullptr;
    bool line_mode = false;
    bool raw_input = false;
    bool exit_at_eof = false;
    bool backspace_as_del = false;
    bool debug = false; // start stopped in the debugger
    std::vector<const char*> breaks;
    const char* symbols = nullptr;
    bool debugging() const { return debug || !breaks.empty() || symbols; }
};

// The value of "--name=VALUE" when arg is that option, else nullptr.
const char* option_value(const char* arg, const char* name) {
    size_t length = strlen(name);
    return strncmp(arg, name, length) == 0 && arg[length] == '=' ? arg + length + 1 : nullptr;
}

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
            print_help();
            exit(0);
        } else if (strcmp(arg, "--version") == 0) {
            printf("%s %s\n", BOARD_NAME, BOARD_VERSION);
            exit(0);
        } else if (strcmp(arg, "--line") == 0) {
            chosen.line_mode = true;
        } else if (strcmp(arg, "--raw-input") == 0) {
            chosen.raw_input = true;
        } else if (strcmp(arg, "--exit-at-eof") == 0) {
            chosen.exit_at_eof = true;
        } else if (const char* value = option_value(arg, "--backspace");
                   value && (strcmp(value, "del") == 0 || strcmp(value, "bs") == 0)) {
            chosen.backspace_as_del = strcmp(value, "del") == 0;
        } else if (strcmp(arg, "--trace") == 0 && i + 1 < argc) {
            chosen.trace = argv[++i];
        } else if (const char* file = option_value(arg, "--trace"); file && *file) {
            chosen.trace = file;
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
            fprintf(stderr, "%s: %s option: %s\n", BOARD_NAME, missing, arg);
            files = -1;
            break;
        }
    }
    if (files != 1) {
        print_usage(stderr);
        exit(1);
    }
    return chosen;
}

[[noreturn]] void end_as_escape() {
    end_by(SIGQUIT);
}

// The debugger, set up before the terminal leaves its line mode; exits on
// a symbol file or a breakpoint it cannot use.
debug::debugger* start_debugger(const options& chosen) {
    static debug::debugger debugger(board, {end_as_escape, nullptr});
    std::string error;
    if (chosen.symbols && !debugger.load_symbols(chosen.symbols, 0, error)) {
        fprintf(stderr, "%s: %s\n", BOARD_NAME, error.c_str());
        exit(1);
    }
    for (const char* address : chosen.breaks) {
        if (!debugger.add_breakpoint(address, error)) {
            fprintf(stderr, "%s: --break %s: %s\n", BOARD_NAME, address, error.c_str());
            exit(1);
        }
    }
    board.observer = &debugger;
    return &debugger;
}

// A standard stream closed at start stays closed for the program: its
// number is taken by a descriptor that refuses the program's use (an
// output open for reading only, an input for writing only), so that no
// file opened later, such as the trace, can take it.
void keep_closed_streams_closed() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int stand_in = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (stand_in >= 0 && stand_in != fd) {
            dup2(stand_in, fd);
            close(stand_in);
        }
    }
}

// The end of a run: the output written, the trace complete.
int finish(FILE* trace, const char* trace_name) {
    int status = output_status();
    if (trace && fclose(trace) != 0) {
        perror(trace_name);
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    keep_closed_streams_closed();
    // A file size limit makes the write fail, which is reported, instead of
    // ending the board with its output cut short and no message.
    signal(SIGXFSZ, SIG_IGN);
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
    terminal().paced = !chosen.raw_input;
    terminal().exit_at_eof = chosen.exit_at_eof;
    terminal().erase_as_backspace = !chosen.backspace_as_del;
    // The end record sets pc; the processor is not reset again, so the
    // file's reset vector is not used at start.
    board.BOARD_LOADER(chosen.image);

    debug::debugger* debugger = chosen.debugging() ? start_debugger(chosen) : nullptr;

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
    return finish(trace, chosen.trace);
}
