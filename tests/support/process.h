// Runs a program as a user does from a shell with redirections: its
// arguments, environment and working directory, standard input from a
// string (then its end) or a file, standard output and error captured, and
// how it ended. A program still running at the deadline is killed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct process_result {
    std::string out;
    std::string err;
    int exit_status = -1; // the status of a normal exit, else -1
    int signal = 0;       // the signal that ended the process, if any
    bool stopped = false; // still running at the deadline: killed by the run
};

struct process_spec {
    std::string path;              // the program's file
    std::vector<std::string> argv; // argv[0] is passed as given
    // Standard input: the file, when named; else the string, then its end.
    std::string input;
    std::string input_file;
    std::optional<std::vector<std::string>> environment; // else this process's own
    std::string directory;                               // else this process's own
    int deadline_ms = 60000;
    size_t kept_output = std::string::npos; // of each stream, the first this many bytes
    // Runs in the child just before the program starts (a limit, a standard
    // stream closed or redirected).
    std::function<void()> prepare;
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

// For an exec: the strings' pointers, the null pointer after them.
std::vector<char*> exec_pointers(const std::vector<std::string>& strings);
// Milliseconds of the monotonic clock, for a test's own deadlines.
long monotonic_ms();
