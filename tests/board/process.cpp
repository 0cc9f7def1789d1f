/*
 * Starts a program with its three standard streams on pipes and gathers what it prints and how it
 * ends. The child connects the pipes and becomes the program, while the parent feeds input and
 * collects both outputs in one poll loop until both close or the deadline passes. Only then is the
 * child reaped and its status decoded.
 */
#include "tests/board/process.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// A program that never halts would hang the suite; it is killed after this.
constexpr int hang_guard_ms = 60000;

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // 12 s and 345678901 ns give 12345.
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace

ProcessRun run_process(const std::string& path, const std::vector<std::string>& argv,
                       const std::string& input, const std::function<void()>& prepare) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
    // No input: the end is there before the program starts, so what it
    // sees does not depend on when this process gets round to closing.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // A copy of in[1] left open here would keep the program from ever seeing the end of its
        // input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        signal(SIGINT, SIG_DFL);
        // Runs after the pipes are in place, so a redirection made here replaces them.
        if (prepare) prepare();
        execv(path.c_str(), args.data());
        _exit(127);
    }
    // The outputs reach their end only once no process holds a write end, this one included.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ProcessRun run;
    size_t written = 0;
    int to_child = in[1];
    signal(SIGPIPE, SIG_IGN); // a program that halts before reading all its input
    long deadline = now_ms() + hang_guard_ms;
    int open_outputs = 2;
    while (open_outputs > 0 && now_ms() < deadline) {
        // Entries set to -1 are skipped by poll, so finished streams drop out.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
        if (::poll(fds, 3, 100) < 0) continue;
        for (int i = 0; i < 2; i++) {
            // POLLHUP alone still leads to a read, whose 0 marks the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? out[0] : err[0]) = -1;
                open_outputs--;
            }
        }
        if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(to_child, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n <= 0 || written == input.size()) {
                // Tells the program its input has ended.
                close(to_child);
                to_child = -1;
            }
        }
    }
    if (open_outputs > 0) kill(child, SIGKILL);
    for (int fd : {out[0], err[0], to_child})
        if (fd >= 0) close(fd);
    int status = 0;
    if (waitpid(child, &status, 0) == child) {
        // A killed program keeps exit_status at -1 and sets signal, SIGKILL after a timeout.
        if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    return run;
}
