/*
 * Runs a program, or a function, in a forked child with pipes on its standard streams. The
 * running_process constructor makes the pipes and forks; after that step is the one place that
 * polls, draining output into result and feeding pending input, and the expect calls and finish
 * loop over it. A descriptor of -1 means that stream is closed or absent, and ended means the
 * child has been reaped, after which its pid must not be signalled. The free functions fill in a
 * process_spec and go straight to finish.
 */
#include "tests/support/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

// The pointers are borrowed: the strings must outlive the exec call and not change before it.
std::vector<char*> exec_pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Ignored signals and the signal mask survive an exec. The running_process constructor ignores
// SIGPIPE in this process, so without this reset the program would inherit that.
void default_signals() {
    for (int host_signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP})
        signal(host_signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

namespace {

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& kept, size_t limit) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    // Bytes over the limit are read and dropped, so the writer does not block. With a limit of 10,
    // 8 kept and 5 read, 2 are appended.
    if (kept.size() < limit)
        kept.append(buffer, std::min(static_cast<size_t>(n), limit - kept.size()));
    return true;
}

[[noreturn]] void start_child(const process_spec& spec, int in, int out, int err) {
    // An input file takes the place of the pipe, and is opened before chdir so that a relative
    // path counts from the caller's directory.
    if (!spec.input_file.empty()) in = open(spec.input_file.c_str(), O_RDONLY);
    if (in < 0 || (!spec.directory.empty() && chdir(spec.directory.c_str()) != 0)) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A descriptor of 2 or below is itself a standard stream and must stay open. When errors go to
    // the output, out and err are the same number and the second close just fails.
    for (int fd : {in, out, err})
        if (fd > 2) close(fd);
    clearerr(stdin);
    default_signals();
    // Comes after the signal reset and the redirection, so prepare can override both, for example
    // by ignoring SIGPIPE or closing descriptor 1.
    if (spec.prepare) spec.prepare();
    // _exit does not flush stdio, so a body that prints through it must flush before it returns.
    if (spec.body) _exit(spec.body());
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

running_process::running_process(const process_spec& spec)
    : end(spec.end), pending(spec.input), kept_output(spec.kept_output),
      deadline_ms(spec.deadline_ms) {
    int in[2] = {-1, -1}, to_out[2], to_err[2] = {-1, -1};
    bool from_string = spec.input_file.empty();
    if (pipe2(to_out, O_CLOEXEC) != 0) return;
    if (!spec.errors_to_output && pipe2(to_err, O_CLOEXEC) != 0) return;
    if (from_string && pipe2(in, O_CLOEXEC) != 0) return;
    signal(SIGPIPE, SIG_IGN); // a program that ends before it reads all its input
    to_child = in[1];
    out = to_out[0];
    err = to_err[0];
    if (to_child >= 0) {
        // A blocking write could deadlock: this side stuck on a full input pipe while the program
        // is stuck on a full output pipe that nobody reads.
        fcntl(to_child, F_SETFL, O_NONBLOCK);
        // What fits is there, and a short input's end too, before the
        // program starts: what it sees does not depend on when this
        // process gets round to writing.
        write_pending();
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    child = fork();
    if (child == 0) {
        // Code run in place of a program keeps no end of this side's pipes
        // (an exec closes them anyway).
        for (int fd : {to_child, out, err})
            if (fd >= 0) close(fd);
        start_child(spec, in[0], to_out[1], spec.errors_to_output ? to_out[1] : to_err[1]);
    }
    // Were the write ends kept open here, reading would never reach the end of the streams.
    for (int fd : {in[0], to_out[1], to_err[1]})
        if (fd >= 0) close(fd);
}

running_process::~running_process() {
    for (int fd : {to_child, out, err})
        if (fd >= 0) close(fd);
    if (child > 0 && !ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

// Writes as much as the pipe takes. On a full pipe the rest stays in pending, and step calls again
// when there is room: of 100 bytes with 60 taken, 40 remain. The input is closed only when pending
// is empty and the mode is after_input, so no text is cut off.
void running_process::write_pending() {
    while (to_child >= 0 && !pending.empty()) {
        ssize_t n = write(to_child, pending.data(), pending.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) { // the program closed its input: the rest is not read
            pending.clear();
            break;
        }
        pending.erase(0, static_cast<size_t>(n));
    }
    if (to_child >= 0 && pending.empty() && end == input_end::after_input) {
        close(to_child);
        to_child = -1;
    }
}

void running_process::type(const std::string& text) {
    pending += text;
    write_pending();
}

void running_process::close_input() {
    // Changing the mode, not closing at once, lets pending text go out first; a later step does
    // the close if the pipe is full now.
    end = input_end::after_input;
    write_pending();
}

// One round of poll. Returns whether output or error is still open, also when nothing arrived.
// With read_output false the output pipe is left to fill up, which can block the program.
bool running_process::step(int wait_ms, bool read_output) {
    pollfd fds[3] = {{read_output ? out : -1, POLLIN, 0},
                     {err, POLLIN, 0},
                     {pending.empty() ? -1 : to_child, POLLOUT, 0}};
    if (poll(fds, 3, wait_ms) > 0) {
        if (fds[0].revents && !drain(out, result.out, kept_output)) {
            close(out);
            out = -1;
        }
        if (fds[1].revents && !drain(err, result.err, kept_output)) {
            close(err);
            err = -1;
        }
        if (fds[2].revents) write_pending();
    }
    return out >= 0 || err >= 0;
}

// stream is result.out or result.err and grows during step. The search covers everything kept so
// far, so text seen earlier matches at once: waiting for a second "ready" line means asking for
// both lines together.
bool running_process::read_until(const std::string& text, const std::string& stream, int timeout_ms,
                                 bool read_output) {
    long deadline = monotonic_ms() + timeout_ms;
    while (stream.find(text) == std::string::npos) {
        long left = deadline - monotonic_ms();
        if (left <= 0 || !step(static_cast<int>(std::min(left, 50L)), read_output)) return false;
    }
    return true;
}

bool running_process::expect(const std::string& text, int timeout_ms) {
    return read_until(text, result.out, timeout_ms);
}

bool running_process::expect_error(const std::string& text, int timeout_ms, bool read_output) {
    return read_until(text, result.err, timeout_ms, read_output);
}

void running_process::take_status(int status) {
    ended = true;
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// Reads nothing, so a program blocked on a full pipe does not end here. A timeout of 0 still
// checks once.
bool running_process::ends_unread_within(int timeout_ms) {
    long deadline = monotonic_ms() + timeout_ms;
    int status = 0;
    for (;;) { // looked at once at least
        if (waitpid(child, &status, WNOHANG) == child) take_status(status);
        if (ended || monotonic_ms() >= deadline) return ended;
        usleep(10000);
    }
}

void running_process::send(int host_signal) const {
    // Once the child is reaped, its pid may belong to another process.
    if (child > 0 && !ended) kill(child, host_signal);
}

process_result running_process::finish(int timeout_ms) {
    if (child <= 0) return result;
    // With held_open the input stays open, so a program that reads to the end of its input runs
    // until the deadline.
    if (end != input_end::held_open) close_input();
    long deadline = monotonic_ms() + timeout_ms;
    while (monotonic_ms() < deadline && step(50)) {
    }
    // The streams have ended (or a child of the program still holds them):
    // the program has until the deadline to end.
    int status = 0;
    while (!ended && monotonic_ms() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child)
            take_status(status);
        else
            usleep(2000);
    }
    // The status of a killed program is discarded, so the SIGKILL sent here is not reported as the
    // signal that ended it; only stopped tells.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ended = true;
        result.stopped = true;
    }
    return result;
}

process_result run_process(const process_spec& spec) {
    running_process run(spec);
    return run.finish();
}

process_result run_process(const std::string& path, const std::vector<std::string>& argv,
                           const std::string& input, const std::function<void()>& prepare) {
    return run_process({.path = path, .argv = argv, .input = input, .prepare = prepare});
}

process_result run_program(const std::string& binary, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::string& directory, const std::string& input_file,
                           int deadline_ms, const std::function<void()>& in_child) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_process({.path = binary,
                        .argv = argv,
                        .input_file = input_file,
                        .environment = environment,
                        .directory = directory,
                        .deadline_ms = deadline_ms,
                        .kept_output = 64 * 1024,
                        .prepare = in_child});
}

// The body's return value becomes the exit status, of which only the low 8 bits survive: 256
// arrives as 0.
process_result run_in_child(const std::function<int()>& body, const std::string& input,
                            input_end end, int deadline_ms) {
    return run_process({.input = input, .end = end, .deadline_ms = deadline_ms, .body = body});
}
