// Speed of the 6809 core: the byte sieve, hundreds of millions of
// instructions, on the plain processor and on a machine that maps a 2-byte
// device window at $C000 the way the board does. Prints millions of
// instructions per second for each.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/sieve_program.h"
#include "cpu/mc6809.h"

namespace {

class PlainMachine final : public mc6809 {
public:
    PlainMachine() { map_ram(0x00, 0xFF); }
};

// Every byte access checks the window first, as the stand-alone board does.
class WindowMachine final : public mc6809 {
public:
    WindowMachine() {
        map_ram(0x00, 0xFF);
        map_device(0xC0);
    }
    uint8_t read(uint16_t address) override {
        if ((address & 0xFFFE) == 0xC000) return (address & 1) ? data : status_register;
        return memory[address];
    }
    void write(uint16_t address, uint8_t byte) override {
        if ((address & 0xFFFE) == 0xC000) {
            if (address & 1) data = byte;
            return;
        }
        memory[address] = byte;
    }

private:
    uint8_t status_register = 0x02;
    uint8_t data = 0;
};

// Runs the program like the frame's run loop, counting instructions.
void measure(const char* name, mc6809& machine, uint16_t repetitions) {
    sieve::load(machine.memory, repetitions);
    machine.pc = sieve::origin;
    Tavo& frame = machine;
    uint64_t instructions = 0;
    // The stopping instruction's report goes to stderr; silence it here.
    FILE* saved = stderr;
    stderr = fopen("/dev/null", "w");
    auto begin = std::chrono::steady_clock::now();
    frame.halted = 0;
    while (!frame.halted) {
        frame.execute();
        instructions++;
    }
    auto end = std::chrono::steady_clock::now();
    fclose(stderr);
    stderr = saved;

    double seconds = std::chrono::duration<double>(end - begin).count();
    printf("%-28s %6.1f million instructions in %6.3f s: %7.1f MIPS%s\n", name,
           static_cast<double>(instructions) / 1e6, seconds,
           static_cast<double>(instructions) / seconds / 1e6,
           machine.u == sieve::primes ? "" : "  (wrong prime count!)");
}

} // namespace

int main(int argc, char** argv) {
    uint16_t repetitions = argc > 1 ? static_cast<uint16_t>(atoi(argv[1])) : 3000;
    static PlainMachine plain;
    static WindowMachine window;
    measure("plain mc6809", plain, repetitions);
    measure("I/O window at $C000", window, repetitions);
    return 0;
}
