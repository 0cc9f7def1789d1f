// Speed of the 6809 core in millions of instructions per second (MIPS):
// the byte sieve built in here, and the programs given as Intel HEX files
// (bench/*.asm built for the board), each on the plain processor and on a
// machine with a device page at $C000 as the board has, through the
// frame's run loop, median of several runs. A counting pass (one execute
// at a time) gives each program's instruction count; its speed is shown
// too, so the run loop with tracing off can be compared with a bare loop.
// Each line ends with the program's result (the sieve: 076b, 1899 primes).
//
//   cpu_bench [--runs N] [--reps R] [program.hex ...]
//   cpu_bench --count program.hex     prints the program's instruction count
//
// The same source also builds against the tree before the page map (the
// comparison script does that), so the mapping calls are made only where
// the machine has them.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sieve_program.h"
#include "cpu/mc6809.h"

namespace {

constexpr uint16_t window = 0xC000;
constexpr uint8_t transmitter_empty = 0x02;

template <class Machine> void map_plain_ram(Machine& machine) {
    if constexpr (requires { machine.map_ram(0u, 255u); }) machine.map_ram(0, 255);
}
template <class Machine> void map_window(Machine& machine) {
    if constexpr (requires { machine.map_device(0u); }) machine.map_device(window >> 8);
}

// Plain RAM everywhere; the port's status byte reads "transmitter empty",
// so a program that prints runs as it does on the board.
class PlainMachine final : public mc6809 {
public:
    PlainMachine() { map_plain_ram(*this); }
    void invalid(const char*) override { halt(); } // the programs stop on one
};

// Every byte access checks the window first, as the stand-alone board does.
class WindowMachine final : public mc6809 {
public:
    WindowMachine() {
        map_plain_ram(*this);
        map_window(*this);
    }
    uint8_t read(uint16_t address) override {
        if ((address & 0xFFFE) == window) return (address & 1) ? data : transmitter_empty;
        return memory[address];
    }
    void write(uint16_t address, uint8_t byte) override {
        if ((address & 0xFFFE) == window) {
            if (address & 1) data = byte;
            return;
        }
        memory[address] = byte;
    }
    void invalid(const char*) override { halt(); }

private:
    uint8_t data = 0;
};

// The bench/*.asm programs leave their result word at $2006 on the board.
constexpr uint16_t result_address = 0x2006;

struct Program {
    std::string name;
    std::vector<uint8_t> image; // 64 KiB
    uint16_t start;
    bool built_in;
};

// The sieve leaves its count in U; the other programs their result in memory.
uint16_t result_of(const mc6809& machine, const Program& program) {
    if (program.built_in) return machine.u;
    return static_cast<uint16_t>(machine.memory[result_address] << 8 |
                                 machine.memory[result_address + 1]);
}

Program sieve_program(uint16_t repetitions) {
    Program program{"sieve (built in)", std::vector<uint8_t>(0x10000, 0), sieve::origin, true};
    sieve::load(program.image.data(), repetitions);
    return program;
}

// Loads an Intel HEX file with the frame's own loader.
Program hex_program(const char* file_name) {
    static PlainMachine loader;
    std::memset(loader.memory, 0, 0x10000);
    loader.load_intelhex(file_name);
    const char* base = std::strrchr(file_name, '/');
    return {base ? base + 1 : file_name,
            std::vector<uint8_t>(loader.memory, loader.memory + 0x10000), loader.pc, false};
}

void prepare(mc6809& machine, const Program& program) {
    std::copy(program.image.begin(), program.image.end(), machine.memory);
    machine.memory[window] = transmitter_empty; // read as RAM on the plain machine
    machine.pc = program.start;
    machine.halted = 0;
}

double seconds_since(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

struct Counted {
    uint64_t instructions;
    double seconds;
};

Counted count_instructions(mc6809& machine, const Program& program) {
    prepare(machine, program);
    Tavo& frame = machine;
    uint64_t instructions = 0;
    auto begin = std::chrono::steady_clock::now();
    while (!frame.halted) {
        frame.execute();
        instructions++;
    }
    return {instructions, seconds_since(begin)};
}

double median_run_seconds(mc6809& machine, const Program& program, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        prepare(machine, program);
        auto begin = std::chrono::steady_clock::now();
        machine.run();
        times.push_back(seconds_since(begin));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void measure(const char* machine_name, mc6809& machine, const Program& program, int runs) {
    Counted counted = count_instructions(machine, program);
    double seconds = median_run_seconds(machine, program, runs);
    double mips = static_cast<double>(counted.instructions) / seconds / 1e6;
    double loop_mips = static_cast<double>(counted.instructions) / counted.seconds / 1e6;
    printf("%-16s %-18s %8.1f MIPS  (run loop, median of %d: %.3f s for %llu instructions;"
           " execute loop %.1f MIPS; result %04x)\n",
           machine_name, program.name.c_str(), mips, runs, seconds,
           static_cast<unsigned long long>(counted.instructions), loop_mips,
           result_of(machine, program));
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    uint16_t repetitions = 1000;
    bool count_only = false;
    std::vector<Program> programs;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            repetitions = static_cast<uint16_t>(atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--count"))
            count_only = true;
        else
            programs.push_back(hex_program(argv[i]));
    }
    static PlainMachine plain;
    if (count_only) {
        for (const Program& program : programs)
            printf("%llu\n",
                   static_cast<unsigned long long>(count_instructions(plain, program).instructions));
        return 0;
    }
    programs.insert(programs.begin(), sieve_program(repetitions));
    static WindowMachine windowed;
    for (const Program& program : programs) {
        measure("plain mc6809", plain, program, runs);
        measure("window at $C000", windowed, program, runs);
    }
    return 0;
}
