// Runs a program as a user would from a shell: arguments, environment,
// working directory, standard input from a file, standard output and error
// captured. A program still running at the deadline is killed.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct program_run {
    int exit_status = -1; // the status of a normal exit, else -1
    int signal = 0;       // the signal that ended the program, if any
    bool stopped = false; // still running at the deadline: killed by the run
    std::string output;   // standard output, its first 64 KiB
    std::string errors;   // standard error, its first 64 KiB
};

// in_child, when given, runs in the child just before the program starts
// (a limit, a standard stream closed or redirected).
program_run run_program(const std::string& binary, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const std::string& directory,
                        const std::string& input_file, int deadline_ms,
                        const std::function<void()>& in_child = {});
