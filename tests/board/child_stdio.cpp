#include "tests/board/child_stdio.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

void write_all(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n <= 0) _exit(2);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

ChildRun run_with_stdio(const std::string& input, InputEnd end,
                        const std::function<void(std::vector<int>&)>& body) {
    int input_pipe[2], output_pipe[2], report_pipe[2];
    if (pipe(input_pipe) != 0 || pipe(output_pipe) != 0 || pipe(report_pipe) != 0) return {};
    // The input is small: it fits in the pipe before anyone reads it.
    write_all(input_pipe[1], input.data(), input.size());
    // A closed input ends before the child starts, not whenever the parent
    // gets round to closing its end: the child's first look sees the end.
    if (end == InputEnd::Closed) {
        close(input_pipe[1]);
        input_pipe[1] = -1;
    }
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(input_pipe[0], 0);
        dup2(output_pipe[1], 1);
        close(input_pipe[0]);
        close(output_pipe[0]);
        close(output_pipe[1]);
        close(report_pipe[0]);
        clearerr(stdin);
        std::vector<int> observations;
        body(observations);
        write_all(report_pipe[1], observations.data(), observations.size() * sizeof(int));
        // _exit flushes no stdio buffer: output the console did not write
        // at once is lost, as it would be on the board's terminal.
        _exit(0);
    }
    close(input_pipe[0]);
    if (input_pipe[1] >= 0) close(input_pipe[1]);
    close(output_pipe[1]);
    close(report_pipe[1]);
    ChildRun run;
    run.output = read_all(output_pipe[0]);
    std::string report = read_all(report_pipe[0]);
    close(output_pipe[0]);
    close(report_pipe[0]);
    run.observations.resize(report.size() / sizeof(int));
    if (!run.observations.empty())
        memcpy(run.observations.data(), report.data(), run.observations.size() * sizeof(int));
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);
    return run;
}
