// End-to-end measurements of tavo against the board's speed targets, with
// the real program on pipes and a pseudo-terminal:
//   - 1 MiB written through the port to a pipe, standard input idle;
//   - 1 MiB of text lines from a file through the example upper, with the
//     input paced (the byte after a line end waits until the program
//     waits) and raw;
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
#include <fcntl.h>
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
const std::string upper = UPPER_HEX;
std::string text_file; // 1 MiB of text lines, made by main

double now_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum class input { at_end, idle_pipe, idle_terminal, text_file };

const char* name_of(input kind) {
    switch (kind) {
    case input::at_end: return "at end of file";
    case input::idle_pipe: return "idle pipe";
    case input::idle_terminal: return "idle terminal";
    case input::text_file: return "a text file";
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

// Runs tavo on the program (a name in the bench folder, or a path) with
// the given standard input and standard output a pipe that is read and
// counted; stops it with SIGTERM after stop_after_s if that is set.
measured run(const std::string& program, input kind, double stop_after_s = 0,
             const char* option = nullptr) {
    int out[2];
    int in[2] = {-1, -1};
    int master = -1, slave = -1;
    if (pipe(out) != 0) exit(2);
    if (kind == input::idle_terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) exit(2);
    } else if (kind != input::text_file && pipe(in) != 0) {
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
        } else if (kind == input::text_file) {
            int file = open(text_file.c_str(), O_RDONLY);
            dup2(file, 0);
            close(file);
        } else {
            dup2(in[0], 0);
        }
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {out[0], out[1], in[0], in[1], master, slave})
            if (fd > 2) close(fd);
        std::string image = program[0] == '/' ? program : programs + "/" + program + ".hex";
        if (option)
            execl(tavo.c_str(), tavo.c_str(), option, image.c_str(), nullptr);
        else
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
measured best_of(int runs, const std::string& program, input kind, const char* option = nullptr) {
    measured best;
    for (int i = 0; i < runs; i++) {
        measured m = run(program, kind, 0, option);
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

// Lines of 10 to 70 letters and blanks, 1 MiB in all, in a file of its own.
std::string make_text_file() {
    char path[] = "/tmp/board-bench-text-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) exit(2);
    std::string text;
    unsigned seed = 1;
    while (text.size() < (1u << 20)) {
        seed = seed * 1103515245 + 12345;
        size_t length = 10 + (seed >> 16) % 61;
        for (size_t i = 0; i < length; i++) {
            seed = seed * 1103515245 + 12345;
            text += "abcdefghij klmnop"[(seed >> 16) % 17];
        }
        text += '\n';
    }
    text.resize(1u << 20);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) exit(2);
    close(fd);
    return path;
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

    text_file = make_text_file();
    printf("1 MiB of text lines from a file through upper (target: paced within 2x of raw)\n");
    measured raw = best_of(runs, upper, input::text_file, "--raw-input");
    measured paced = best_of(runs, upper, input::text_file);
    unlink(text_file.c_str());
    printf("  --raw-input %6.3f s, processor %6.3f s  (%ld bytes out)\n", raw.wall_s, raw.cpu_s,
           raw.output_bytes);
    printf("  paced       %6.3f s, processor %6.3f s  (%.2fx, processor %.2fx)\n", paced.wall_s,
           paced.cpu_s, paced.wall_s / raw.wall_s, paced.cpu_s / raw.cpu_s);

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
