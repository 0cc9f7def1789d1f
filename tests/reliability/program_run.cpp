/*
 * Forks a child whose standard output and error go into two pipes, gathers both with poll until
 * they end or the deadline passes, then reaps the child and turns its wait status into an exit
 * status or a signal. The parent closes its own copies of the write ends straight after the fork,
 * because a pipe reports its end only when no process holds a write end any more.
 */
#include "tests/reliability/program_run.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr size_t kept_output = 64 * 1024;

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// The pointers borrow the strings' storage, so the vector passed in must stay alive and unchanged
// until execve has run; execve needs the closing null.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& kept) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    // Past the limit the bytes are still read but dropped, so the program never blocks on a full
    // pipe. With 65000 bytes kept and 4096 read, 536 are appended.
    if (kept.size() < kept_output)
        kept.append(buffer, std::min(static_cast<size_t>(n), kept_output - kept.size()));
    return true;
}

} // namespace

program_run run_program(const std::string& binary, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const std::string& directory,
                        const std::string& input_file, int deadline_ms,
                        const std::function<void()>& in_child) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so a relative input path counts from the caller's directory.
        int in = open(input_file.c_str(), O_RDONLY);
        if (in < 0 || chdir(directory.c_str()) != 0) _exit(120);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(in);
        // Runs after the dup2 calls, so it can close or replace the program's own descriptors 0 to
        // 2.
        if (in_child) in_child();
        std::vector<char*> args = c_strings(argv), envp = c_strings(environment);
        execve(binary.c_str(), args.data(), envp.data());
        _exit(121);
    }
    close(out[1]);
    close(err[1]);
    program_run run;
    long deadline = now_ms() + deadline_ms;
    bool out_open = true, err_open = true;
    while ((out_open || err_open) && now_ms() < deadline) {
        // poll skips a negative descriptor, so a stream that has ended no longer wakes the loop.
        pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 50) <= 0) continue;
        if (fds[0].revents) out_open = drain(out[0], run.output);
        if (fds[1].revents) err_open = drain(err[0], run.errors);
    }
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
    close(out[0]);
    close(err[0]);
    if (!run.stopped) {
        if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    return run;
}
