// Starts arbitrary module files as the runner's process start does, then
// runs what was started for a bounded number of instructions, in the
// sandbox. Input: a flag byte (bits 0-1 the trace level, bit 2: a parameter
// string of three letters instead of CR alone), then the module file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/sandbox.h"

namespace {
constexpr int instructions_after = 5000;
const uint8_t no_parameters[] = {'\r'};
const uint8_t three_letters[] = {'a', 'b', 'c', '\r'};
void run(sandbox_machine& machine, const uint8_t* data, size_t size) {
    FILE* file = fopen(sandbox_program_file().c_str(), "wb");
    if (!file) abort();
    fwrite(data + 1, 1, size - 1, file);
    fclose(file);

    machine.trace_level = data[0] & 3;
    try {
        machine.start_program("prog", data[0] & 4 ? three_letters : no_parameters);
    } catch (const process_ended&) {
        return;
    }
    if (!(machine.cc & mc6809::C)) machine.run_for(instructions_after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    sandbox_machine& machine = sandbox();
    machine.restore();
    run(machine, data, size);
    machine.finish();
    return 0;
}
