// The debugger's command-line options, for a program that takes them
// before its own arguments (os9run --debug cmd ...):
//   --debug          start stopped before the first instruction
//   --break ADDR     stop at ADDR (repeatable)
//   --symbols FILE   the program's symbols (tavo-asm -s)
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

namespace debug {

struct options {
    bool stop_at_start = false;
    std::vector<const char*> breaks;
    const char* symbols = nullptr;

    bool wanted() const { return stop_at_start || !breaks.empty() || symbols; }

    // Takes the option at argv[at], if it is one of these, and returns how
    // many arguments it was (0: not one of them); -1 after a message on
    // standard error.
    int take_at(int argc, char** argv, int at, const char* program) {
        const char* arg = argv[at];
        bool valued = strcmp(arg, "--break") == 0 || strcmp(arg, "--symbols") == 0;
        if (strcmp(arg, "--debug") == 0) {
            stop_at_start = true;
            return 1;
        }
        if (!valued) return 0;
        if (at + 1 >= argc) {
            fprintf(stderr, "%s: missing value after the option: %s\n", program, arg);
            return -1;
        }
        if (strcmp(arg, "--break") == 0)
            breaks.push_back(argv[at + 1]);
        else
            symbols = argv[at + 1];
        return 2;
    }

    // Takes the options from argv[1] on and returns how many arguments they
    // were; -1 after a message on standard error.
    int take(int argc, char** argv, const char* program) {
        int at = 1;
        while (at < argc) {
            int used = take_at(argc, argv, at, program);
            if (used <= 0) return used < 0 ? -1 : at - 1;
            at += used;
        }
        return at - 1;
    }
};

} // namespace debug
