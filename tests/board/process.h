// Runs a program as a user does from a shell with redirections: the given
// input on standard input (then its end), standard output and standard
// error captured, and the exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProcessRun {
    std::string out;
    std::string err;
    int exit_status = -1; // the status of a normal exit, else -1
    int signal = 0;       // the signal that ended the process, if any
};

// argv[0] is passed as given; the program is the file at path. prepare, if
// given, runs in the child just before the program starts (its working
// directory, environment, another standard input).
ProcessRun run_process(const std::string& path, const std::vector<std::string>& argv,
                       const std::string& input, const std::function<void()>& prepare = {});
