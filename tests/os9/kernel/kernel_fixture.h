// A fixture for tests of the runner's machine: a fresh OS-9 root in a
// temporary directory (OSNINEDIR), a machine on the heap built on it, and
// a way to run code that ends the process in a child.
#pragma once

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "os9/kernel/os9.h"
#include "tests/support/scratch_directory.h"

struct child_result {
    int exit_status = -1; // -1 when the child did not exit normally
    std::string output;   // the child's standard output
    std::string errors;   // the child's standard error
};

// Runs body in a forked child with its standard output and error captured.
// A body that returns ends the child with status 100.
child_result run_to_exit(const std::function<void()>& body);

class kernel_test : public ::testing::Test {
protected:
    scratch_directory root;
    os9* machine = nullptr;

    void SetUp() override;
    void TearDown() override;

    // A module file in the execution directory.
    void write_command(const std::string& name, const std::vector<uint8_t>& bytes) const {
        root.write_bytes("CMDS/" + name, bytes);
    }
    // Runs the service with the given function code as an SWI2 at
    // call_address would; PC then points past the code byte.
    static constexpr uint16_t call_address = 0x0700;
    void call(uint8_t code);
    void put_bytes(uint16_t address, const std::vector<uint8_t>& bytes);
    void put_text(uint16_t address, const std::string& text);
    std::vector<uint8_t> bytes_at(uint16_t address, size_t count) const;
    bool carry() const { return machine->cc & mc6809::C; }
};
