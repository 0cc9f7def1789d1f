// os9run: runs an OS-9 Level One command module on the host. The command
// (default "shell") is a module file in the execution directory; the other
// arguments become the OS-9 parameter string.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

#include "os9/kernel/os9.h"

namespace {
os9 machine;

void on_interrupt(int) {
    exit(0);
}

void on_alarm(int) {
    signal(SIGALRM, on_alarm);
    machine.status();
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
} // namespace

int main(int argc, char** argv) {
    if (machine.root_missing) {
        fprintf(stderr, "os9run: set OSNINEDIR or HOME to locate the OS-9 root\n");
        return 1;
    }
    signal(SIGINT, on_interrupt);
    signal(SIGALRM, on_alarm);
    itimerval timer{};
    timer.it_value.tv_usec = 100000;
    timer.it_interval.tv_usec = 100000;
    setitimer(ITIMER_REAL, &timer, nullptr);

    uint8_t parameters[os9::parameter_area_size];
    if (!build_parameters(argc > 2 ? argc - 2 : 0, argv + 2, parameters)) {
        fprintf(stderr, "os9run: the arguments do not fit the %d-byte OS-9 parameter area\n",
                os9::parameter_area_size);
        return 1;
    }
    machine.set_trace(0);
    const char* command = argc > 1 ? argv[1] : "shell";
    machine.cc &= static_cast<uint8_t>(~mc6809::C);
    machine.start_program(command, parameters);
    // The command names no device: there is nothing to run.
    if (machine.flag(mc6809::C)) {
        machine.f_perr();
        return 1;
    }
    machine.run();
    return 0;
}
