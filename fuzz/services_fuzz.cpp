// Calls the OS-9 services with arbitrary registers and memory, in the
// sandbox. Input: a flag byte (bits 0-1 the trace level, bit 2: run the
// program afterwards, bit 3: F$Fork goes on as the child, bit 4: the call
// trace), the address the memory bytes go to (2
// bytes), the number of calls less one (bits 0-2), one record per call, then the memory bytes. A
// record is the code byte, CC, DP, A, B, then X, Y, U, S and PC as big-endian words; the code byte
// is stored at PC, as after SWI2.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz/sandbox.h"

namespace {

constexpr size_t header_size = 4;
constexpr size_t record_size = 15;
constexpr int instructions_after = 2000;

uint16_t word_at(const uint8_t* data) {
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

// False when the service ended the process.
bool call(sandbox_machine& machine, const uint8_t* record) {
    machine.cc = record[1];
    machine.dp = record[2];
    machine.a = record[3];
    machine.b = record[4];
    machine.x = word_at(record + 5);
    machine.y = word_at(record + 7);
    machine.u = word_at(record + 9);
    machine.s = word_at(record + 11);
    machine.pc = word_at(record + 13);
    machine.memory[machine.pc] = record[0];
    try {
        machine.on_swi2();
        // A signal F$Send gave the process itself comes at the next boundary.
        if (machine.attention) {
            machine.attention = 0;
            machine.attend();
        }
    } catch (const process_ended&) {
        return false;
    }
    return true;
}

void run(sandbox_machine& machine, const uint8_t* data, size_t size) {
    machine.trace_level = data[0] & 3;
    bool run_after = data[0] & 4;
    machine.fork_as_child = data[0] & 8;
    machine.trace_calls = data[0] & 16;
    uint16_t address = word_at(data + 1);
    size_t calls = std::min<size_t>((data[3] & 7) + 1, (size - header_size) / record_size);
    const uint8_t* records = data + header_size;
    const uint8_t* bytes = records + calls * record_size;
    size_t count = std::min<size_t>(data + size - bytes, 0x10000 - address);
    memcpy(machine.memory + address, bytes, count);

    for (size_t i = 0; i < calls; i++)
        if (!call(machine, records + i * record_size)) return;
    if (run_after) machine.run_for(instructions_after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < header_size) return 0;
    sandbox_machine& machine = sandbox();
    machine.restore();
    run(machine, data, size);
    machine.finish();
    return 0;
}
