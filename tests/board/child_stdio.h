// Runs a piece of test code in a child process whose standard input and
// output are pipes, because the board's console binds the process's own
// standard streams when it is constructed. The body records what it sees
// as a list of numbers; the parent gets them back with the child's output.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class InputEnd {
    Open,   // the writer stays open: after the input, nothing is waiting
    Closed, // the writer is closed: after the input, the end of input
};

struct ChildRun {
    std::string output;            // everything the child wrote to stdout
    std::vector<int> observations; // what the body recorded
    int exit_status = -1;          // 0 when the body ran to its end
};

ChildRun run_with_stdio(const std::string& input, InputEnd end,
                        const std::function<void(std::vector<int>&)>& body);
