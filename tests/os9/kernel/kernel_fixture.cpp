/*
 * Builds an emulated machine for each test and gives the test its way into the services and
 * memory. SetUp must set OSNINEDIR to the scratch root before it constructs the machine, and
 * TearDown releases that machine. A service call is written into memory as an instruction and the
 * handler is then entered directly, so no instruction loop runs. Addresses of copied bytes wrap at
 * 64K.
 */
#include "tests/os9/kernel/kernel_fixture.h"

#include "os9/kernel/system_area.h"
#include "tests/os9/release_machine.h"
#include "tests/support/process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

child_result run_to_exit(const std::function<void()>& body) {
    process_result run = run_in_child([&]() -> int {
        body();
        // Flushes every stdio stream, so buffered text reaches the capture however the child then
        // ends.
        fflush(nullptr);
        return 100;
    });
    return {run.exit_status, run.out, run.err};
}

void kernel_test::SetUp() {
    std::filesystem::create_directory(root.path() + "/CMDS");
    setenv("OSNINEDIR", root.path().c_str(), 1);
    system_area::run().clear(); // no module of an earlier test
    machine = new os9;
}

void kernel_test::TearDown() {
    release_machine(machine);
}

void kernel_test::call(uint8_t code) {
    put_bytes(call_address, {0x10, 0x3F, code});
    // Past the two opcode bytes, on the code byte that the handler reads.
    machine->pc = call_address + 2;
    machine->on_swi2();
}

void kernel_test::put_bytes(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i++)
        machine->memory[static_cast<uint16_t>(address + i)] = bytes[i];
}

void kernel_test::put_text(uint16_t address, const std::string& text) {
    put_bytes(address, {text.begin(), text.end()});
}

std::vector<uint8_t> kernel_test::bytes_at(uint16_t address, size_t count) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; i++)
        out.push_back(machine->memory[static_cast<uint16_t>(address + i)]);
    return out;
}
