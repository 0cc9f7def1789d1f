#include "tests/support/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

long monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

std::vector<char*> exec_pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

namespace {

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& kept, size_t limit) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    if (kept.size() < limit)
        kept.append(buffer, std::min(static_cast<size_t>(n), limit - kept.size()));
    return true;
}

[[noreturn]] void start_program(const process_spec& spec, int in, int out, int err) {
    if (!spec.input_file.empty()) in = open(spec.input_file.c_str(), O_RDONLY);
    if (in < 0 || (!spec.directory.empty() && chdir(spec.directory.c_str()) != 0)) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err})
        if (fd > 2) close(fd);
    signal(SIGINT, SIG_DFL);
    if (spec.prepare) spec.prepare();
    std::vector<char*> args = exec_pointers(spec.argv);
    if (spec.environment) {
        std::vector<char*> envp = exec_pointers(*spec.environment);
        execve(spec.path.c_str(), args.data(), envp.data());
    } else {
        execv(spec.path.c_str(), args.data());
    }
    _exit(127);
}

} // namespace

process_result run_process(const process_spec& spec) {
    int in[2] = {-1, -1}, out[2], err[2];
    bool from_string = spec.input_file.empty();
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    if (from_string && pipe2(in, O_CLOEXEC) != 0) return {};
    // No input: the end is there before the program starts, so what it
    // sees does not depend on when this process gets round to closing.
    if (from_string && spec.input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    pid_t child = fork();
    if (child == 0) start_program(spec, in[0], out[1], err[1]);
    for (int fd : {in[0], out[1], err[1]})
        if (fd >= 0) close(fd);
    process_result run;
    size_t written = 0;
    int to_child = in[1];
    signal(SIGPIPE, SIG_IGN); // a program that ends before it reads all its input
    long deadline = monotonic_ms() + spec.deadline_ms;
    bool out_open = true, err_open = true;
    while ((out_open || err_open) && monotonic_ms() < deadline) {
        pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                         {err_open ? err[0] : -1, POLLIN, 0},
                         {to_child, POLLOUT, 0}};
        if (poll(fds, 3, 50) <= 0) continue;
        if (fds[0].revents) out_open = drain(out[0], run.out, spec.kept_output);
        if (fds[1].revents) err_open = drain(err[0], run.err, spec.kept_output);
        if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(to_child, spec.input.data() + written, spec.input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n <= 0 || written == spec.input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    for (int fd : {out[0], err[0], to_child})
        if (fd >= 0) close(fd);
    int status = 0;
    if (out_open || err_open) {
        // Still running (or a child of it holds the streams): stop it.
        if (waitpid(child, &status, WNOHANG) == 0) {
            run.stopped = true;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    } else {
        waitpid(child, &status, 0);
    }
    if (!run.stopped) {
        if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    return run;
}

process_result run_process(const std::string& path, const std::vector<std::string>& argv,
                           const std::string& input, const std::function<void()>& prepare) {
    process_spec spec;
    spec.path = path;
    spec.argv = argv;
    spec.input = input;
    spec.prepare = prepare;
    return run_process(spec);
}

process_result run_program(const std::string& binary, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::string& directory, const std::string& input_file,
                           int deadline_ms, const std::function<void()>& in_child) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_spec spec;
    spec.path = binary;
    spec.argv = argv;
    spec.input_file = input_file;
    spec.environment = environment;
    spec.directory = directory;
    spec.deadline_ms = deadline_ms;
    spec.kept_output = 64 * 1024;
    spec.prepare = in_child;
    return run_process(spec);
}
