// The assembler's speed: a generated 10,000-line source in which most
// operands refer forward (PCR targets, direct/extended addresses, indexed
// offsets), assembled as it is and with noforwardrefmax, the median time
// of N runs and the passes each took.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace {

// Routines of ten lines, each reaching the next routine's labels and a
// table defined at the end; one line in ten is a backward branch.
std::string forward_source(int lines) {
    std::string text = " org $100\n";
    int routines = lines / 10;
    for (int r = 0; r < routines; r++) {
        std::string n = std::to_string(r), next = std::to_string(r + 1);
        text += "r" + n + " leax r" + next + ",pcr\n";
        text += " lda v" + n + "\n";
        text += " ldb o" + n + ",x\n";
        text += " ldy #t" + n + "\n";
        text += " sta d" + n + ",u\n";
        text += " jsr r" + next + "\n";
        text += " leay t" + n + ",pcr\n";
        text += " addd #o" + n + "\n";
        text += " lbsr r" + next + "\n";
        text += " bne r" + n + "\n";
    }
    text += "r" + std::to_string(routines) + " rts\n";
    for (int r = 0; r < routines; r++) {
        std::string n = std::to_string(r);
        text += "v" + n + " equ $" + (r % 2 ? "20" : "1234") + "\n";
        text += "o" + n + " equ " + std::to_string(r % 40) + "\n";
        text += "d" + n + " equ " + std::to_string(r % 300) + "\n";
        text += "t" + n + " fcb " + std::to_string(r % 256) + "\n";
    }
    return text;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: asm_bench [--runs N]\n");
            return 1;
        }
    }
    std::string source = forward_source(10000);
    for (bool shortest : {false, true}) {
        AssemblerOptions options;
        options.pragmas.no_forward_ref_max = shortest;
        std::vector<double> times;
        size_t bytes = 0;
        int passes = 0;
        for (int run = 0; run < runs; run++) {
            auto start = std::chrono::steady_clock::now();
            Assembly assembly = Assembler(options).assemble(source, "bench.asm");
            times.push_back(milliseconds_since(start));
            if (!assembly.ok()) {
                std::fprintf(stderr, "%s\n", assembly.errors.front().text().c_str());
                return 1;
            }
            bytes = 0;
            for (const Segment& segment : assembly.segments)
                bytes += segment.bytes.size();
            passes = assembly.passes;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-16s %zu bytes, %d passes, %.1f ms (median of %d)\n",
                    shortest ? "noforwardrefmax:" : "default:", bytes, passes,
                    times[times.size() / 2], runs);
    }
    return 0;
}
