// End-to-end measurements of tavo against the board's speed targets, with
// the real program on pipes and a pseudo-terminal:
//   - 1 MiB written through the port to a pipe, standard input idle;
//   - a program that reads the status once per ~50 instructions, with
//     standard input idle against standard input at its end;
//   - the processor time a program uses while it waits for a key;
//   - the time from a key typed to its echo on the terminal.
// Each speed figure is the best of five runs.
// Usage: board_bench [seconds of waiting, default 3]
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>
#include <vector>

namespace {

const std::string tavo = TAVO_BIN;
const std::string programs = BENCH_PROGRAMS_DIR;

double now_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum class input { at_end, idle_pipe, idle_terminal };

const char* name_of(input kind) {
    switch (kind) {
    case input::at_end: return "at end of file";
    case input::idle_pipe: return "idle pipe";
    case input::idle_terminal: return "idle terminal";
    }
    return "";
}

struct measured {
    double wall_s = 0;
    double cpu_s = 0;
    long output_bytes = 0;
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs tavo on the program with the given standard input and standard
// output a pipe that is read and counted; stops it with SIGTERM after
// stop_after_s if that is set.
measured run(const std::string& program, input kind, double stop_after_s = 0) {
    int out[2];
    int in[2] = {-1, -1};
    int master = -1, slave = -1;
    if (pipe(out) != 0) exit(2);
    if (kind == input::idle_terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) exit(2);
    } else if (pipe(in) != 0) {
        exit(2);
    }
    if (kind == input::at_end) {
        close(in[1]);
        in[1] = -1;
    }
    double start = now_s();
    pid_t child = fork();
    if (child == 0) {
        if (kind == input::idle_terminal) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
        } else {
            dup2(in[0], 0);
        }
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {out[0], out[1], in[0], in[1], master, slave})
            if (fd > 2) close(fd);
        std::string image = programs + "/" + program + ".hex";
        execl(tavo.c_str(), tavo.c_str(), image.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    if (in[0] >= 0) close(in[0]);
    measured result;
    char buffer[65536];
    for (;;) {
        int timeout_ms = -1;
        if (stop_after_s > 0) {
            double left = start + stop_after_s - now_s();
            if (left <= 0) {
                kill(child, SIGTERM);
                stop_after_s = 0;
                continue;
            }
            timeout_ms = static_cast<int>(left * 1000) + 1;
        }
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, timeout_ms) <= 0) continue;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.output_bytes += n;
    }
    int status;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.wall_s = now_s() - start;
    result.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    close(out[0]);
    for (int fd : {in[1], master, slave})
        if (fd >= 0) close(fd);
    return result;
}

// The best of a few runs, in elapsed and in processor time each: the
// machine is shared, and the best run shows what the board itself costs.
measured best_of(int runs, const std::string& program, input kind) {
    measured best;
    for (int i = 0; i < runs; i++) {
        measured m = run(program, kind);
        if (i == 0 || m.wall_s < best.wall_s) best.wall_s = m.wall_s;
        if (i == 0 || m.cpu_s < best.cpu_s) best.cpu_s = m.cpu_s;
        best.output_bytes = m.output_bytes;
    }
    return best;
}

constexpr int runs = 5;

// Key to echo on a terminal: the program waits in its status loop between
// keys, so each key finds it asleep.
std::vector<double> key_latencies(int keys) {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) exit(2);
    pid_t child = fork();
    if (child == 0) {
        close(master);
        login_tty(slave);
        std::string image = programs + "/echo.hex";
        execl(tavo.c_str(), tavo.c_str(), image.c_str(), nullptr);
        _exit(127);
    }
    close(slave);
    usleep(300000); // the board is up and in serial-terminal mode
    std::vector<double> latencies;
    for (int i = 0; i < keys; i++) {
        char key = static_cast<char>('a' + i % 26);
        double start = now_s();
        if (write(master, &key, 1) != 1) break;
        char echo = 0;
        while (echo != key) {
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 1000) <= 0 || read(master, &echo, 1) != 1) break;
        }
        if (echo != key) break;
        latencies.push_back((now_s() - start) * 1000);
        usleep(20000);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(master);
    return latencies;
}

} // namespace

int main(int argc, char* argv[]) {
    double waiting_s = argc > 1 ? atof(argv[1]) : 3.0;
    if (waiting_s <= 0) {
        fprintf(stderr, "usage: board_bench [seconds of waiting]\n");
        return 1;
    }

    printf("1 MiB through the port to a pipe (target: under 0.2 s)\n");
    for (input kind : {input::at_end, input::idle_pipe, input::idle_terminal}) {
        measured m = best_of(runs, "flood", kind);
        printf("  standard input %-15s %6.3f s, processor %6.3f s  (%ld bytes)\n", name_of(kind),
               m.wall_s, m.cpu_s, m.output_bytes);
    }

    printf("Status read once per ~50 instructions, 10.8 million instructions"
           " (target: idle within 1.5x of at end of file)\n");
    measured at_end = best_of(runs, "busy", input::at_end);
    printf("  standard input %-15s %6.3f s, processor %6.3f s\n", name_of(input::at_end),
           at_end.wall_s, at_end.cpu_s);
    for (input kind : {input::idle_pipe, input::idle_terminal}) {
        measured m = best_of(runs, "busy", kind);
        printf("  standard input %-15s %6.3f s, processor %6.3f s  (%.2fx, processor %.2fx)\n",
               name_of(kind), m.wall_s, m.cpu_s, m.wall_s / at_end.wall_s, m.cpu_s / at_end.cpu_s);
    }

    printf("Waiting for a key for %.1f s (target: under 3%% of a processor)\n", waiting_s);
    for (input kind : {input::idle_pipe, input::idle_terminal}) {
        measured m = run("echo", kind, waiting_s);
        printf("  standard input %-15s %5.2f%% of a processor\n", name_of(kind),
               100 * m.cpu_s / m.wall_s);
    }

    std::vector<double> latencies = key_latencies(100);
    if (latencies.empty()) {
        printf("Key to echo: no echo came back\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    printf("Key to echo on a terminal, %zu keys (target: under 5 ms)\n", latencies.size());
    printf("  median %.3f ms, 90th percentile %.3f ms, slowest %.3f ms\n",
           latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back());
    return 0;
}
