// Entry of the stand-alone board programs. One source, built twice:
//   tavo       BOARD_IO_BASE=0xC000 BOARD_LOADER=load_intelhex BOARD_IGNORE_SIGINT=1
//   tavo-srec  BOARD_IO_BASE=0xFF40 BOARD_LOADER=load_srec     BOARD_IGNORE_SIGINT=0
// BOARD_USAGE_NAMES_INVOCATION chooses between the fixed usage text and one
// that names the program as it was invoked.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "board/sys.h"

namespace {

// The one machine, constructed before main and destroyed at normal exit.
sys board(BOARD_IO_BASE);

void on_alarm(int) {
    board.status();
    signal(SIGALRM, on_alarm);
    alarm(1);
}

// Runs at exit before the board is destroyed (it was registered after the
// board was constructed), so a late alarm never shows a destroyed machine.
void stop_alarm() {
    alarm(0);
}

void print_usage(const char* invocation) {
    if constexpr (BOARD_USAGE_NAMES_INVOCATION)
        fprintf(stderr, "usage: %s <hexfile>\n", invocation);
    else
        fputs("usage: tavo <hexfile>\n", stderr);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        print_usage(argv[0]);
        return 1;
    }
    if constexpr (BOARD_IGNORE_SIGINT) signal(SIGINT, SIG_IGN);
    atexit(stop_alarm);
    signal(SIGALRM, on_alarm);
    alarm(1);
    // The end record sets pc; the processor is not reset again, so the
    // file's reset vector is not used at start.
    board.BOARD_LOADER(argv[1]);
    board.run();
    return 0;
}
