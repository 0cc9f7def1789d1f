// Runs a program as a user does from a shell with redirections: its
// arguments, environment and working directory, standard input from a
// string (then its end) or a file, standard output and error captured, and
// how it ended. A program still running at the deadline is killed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct process_result {
    std::string out;
    std::string err;
    int exit_status = -1; // the status of a normal exit, else -1
    int signal = 0;       // the signal that ended the process, if any
    bool stopped = false; // still running at the deadline: killed by the run
};

// When the writer of standard input (a string) is closed, so that the
// program reads the end.
enum class input_end {
    after_input, // once the input is written
    at_finish,   // when the test ends it or finishes the run: it may type more
    held_open,   // never: after the input the program finds nothing waiting
};

struct process_spec {
    std::string path{};              // the program's file
    std::vector<std::string> argv{}; // argv[0] is passed as given
    // Standard input: the file, when named; else the string, then its end
    // as end says.
    std::string input{};
    std::string input_file{};
    input_end end = input_end::after_input;
    bool errors_to_output = false;                         // 2>&1
    std::optional<std::vector<std::string>> environment{}; // else this process's own
    std::string directory{};                               // else this process's own
    int deadline_ms = 60000;
    size_t kept_output = std::string::npos; // of each stream, the first this many bytes
    // Runs in the child just before the program starts (a limit, a standard
    // stream closed or redirected).
    std::function<void()> prepare{};
    // In place of a program: code of the test run in the forked child,
    // which then ends with the status it returns.
    std::function<int()> body{};
};

// A program started on pipes the test holds, so that the test can type to
// it and read it while it runs. Input that fits in the pipe is there
// before the program starts. Killed when it goes out of scope unread.
class running_process {
public:
    explicit running_process(const process_spec& spec);
    ~running_process();
    running_process(const running_process&) = delete;
    running_process& operator=(const running_process&) = delete;

    bool started() const { return child > 0; }
    pid_t pid() const { return child; }
    // Queues text for standard input; it is written as the program reads.
    void type(const std::string& text);
    void close_input();
    // Reads standard output (or error) until it holds the text; false after
    // timeout_ms or at the end of the stream.
    bool expect(const std::string& text, int timeout_ms = 10000);
    // read_output false leaves standard output unread meanwhile (a pipe
    // no one empties).
    bool expect_error(const std::string& text, int timeout_ms = 10000, bool read_output = true);
    // Whether the program ends within the time, its outputs left unread.
    bool ends_unread_within(int timeout_ms);
    void send(int host_signal) const;
    const process_result& so_far() const { return result; }
    // Ends the input (unless held open), reads both outputs to their end
    // and waits; a program still running after timeout_ms is killed.
    process_result finish(int timeout_ms);
    process_result finish() { return finish(deadline_ms); }

private:
    pid_t child = -1;
    bool ended = false;
    input_end end;
    int to_child = -1, out = -1, err = -1;
    std::string pending; // input not yet written
    size_t kept_output;
    int deadline_ms;
    process_result result;

    void write_pending();
    // Waits up to wait_ms for output or room for input; false once both
    // outputs have ended.
    bool step(int wait_ms, bool read_output = true);
    bool read_until(const std::string& text, const std::string& stream, int timeout_ms,
                    bool read_output = true);
    void take_status(int status);
};

process_result run_process(const process_spec& spec);

// The common short forms: the input as a string, this process's environment.
process_result run_process(const std::string& path, const std::vector<std::string>& argv,
                           const std::string& input, const std::function<void()>& prepare = {});
// The binary as argv[0], the environment and working directory given, the
// input from a file, the first 64 KiB of each output kept.
process_result run_program(const std::string& binary, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::string& directory, const std::string& input_file,
                           int deadline_ms, const std::function<void()>& in_child = {});
// Test code in a forked child whose standard streams are pipes (code that
// binds or ends the process's own streams); the child ends with body's
// status.
process_result run_in_child(const std::function<int()>& body, const std::string& input = "",
                            input_end end = input_end::after_input, int deadline_ms = 60000);

// In a child about to start a program: the signals as a shell leaves them
// for a command, whatever the test process itself ignores or blocks.
void default_signals();
// For an exec: the strings' pointers, the null pointer after them.
std::vector<char*> exec_pointers(const std::vector<std::string>& strings);
// Milliseconds of the monotonic clock, for a test's own deadlines.
long monotonic_ms();
