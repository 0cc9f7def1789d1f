// Runs the 6809 on arbitrary registers and memory for a bounded number of
// instructions. The first bytes of the input are the registers; the rest is
// laid into memory from address 0 (the program starts where the input says).
#include <cstdint>
#include <cstring>

#include "cpu/mc6809.h"

namespace {

class FuzzMachine final : public mc6809 {
public:
    void invalid(const char*) override { halt(); } // quiet: the report is tested elsewhere
};

uint16_t word_at(const uint8_t* data) {
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t register_bytes = 13;
    if (size < register_bytes) return 0;
    static FuzzMachine machine;
    memset(machine.memory, 0, 0x10000);
    size_t program = size - register_bytes;
    memcpy(machine.memory, data + register_bytes, program > 0x10000 ? 0x10000 : program);

    machine.pc = word_at(data);
    machine.d = word_at(data + 2);
    machine.x = word_at(data + 4);
    machine.y = word_at(data + 6);
    machine.u = word_at(data + 8);
    machine.s = word_at(data + 10);
    machine.cc = data[12];
    machine.dp = static_cast<uint8_t>(data[12] ^ 0x5A);
    machine.halted = 0;
    for (int i = 0; i < 4000 && !machine.halted; i++)
        machine.execute();
    return 0;
}
