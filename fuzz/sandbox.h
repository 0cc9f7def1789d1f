// A runner machine for fuzzing: its whole OS-9 name space lies in a fresh
// temporary directory, and nothing it does ends, forks or puts to sleep the
// process it runs in. Each input starts from the same state (restore).
#pragma once

#include <cstdint>
#include <string>

#include "os9/kernel/os9.h"

class devterm;

// Thrown where the real runner would end the host process.
struct process_ended {
    int status;
};

class sandbox_machine final : public os9 {
public:
    // The sandbox directory holds the OS-9 root "root" (OSNINEDIR), which
    // must be set before the machine is built, and the files of paths 0-2.
    explicit sandbox_machine(const std::string& directory);

    // False: fork fails as when the host has no room for a process. True:
    // it returns as in the child, so the child's start runs in this process.
    bool fork_as_child = false;

    [[noreturn]] void end_process(int status) override;
    pid_t host_fork() override;
    // No fork, so no child; the fuzzer's own children are not the program's.
    pid_t host_wait(int* status) override;
    unsigned host_sleep(unsigned ticks) override;
    void host_pause() override {}                  // no signal would ever come
    void invalid(const char*) override { halt(); } // the report is tested elsewhere

    // Back to the state after construction: sandbox files, paths, memory, registers.
    void restore();
    // Closes every path at the end of an input and checks that no host
    // descriptor stayed open (aborts if one did).
    void finish();
    // Runs at most count instructions; false when the program ended the process.
    bool run_for(int count);

private:
    struct registers {
        uint16_t d, x, y, u, s, pc, ir;
        uint8_t dp, cc;
        int32_t data_top, data_base;
    };

    std::string directory;
    devterm* terminal;
    // The machine as construction left it.
    uint8_t image[0x10000];
    registers constructed{};
    int open_descriptors = 0; // at the start of the input, before any path is open

    void limit_devices();
    void make_files() const;
    void close_paths();
    void restore_registers();
    void restore_process();
};

// The one sandbox machine of the process, made on first use in a new
// temporary directory that is removed at exit.
sandbox_machine& sandbox();

// The host file of the program module that F$Chain, F$Load and the process
// start find as "prog" in the execution directory.
std::string sandbox_program_file();
