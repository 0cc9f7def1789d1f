// make_fuzz_seeds DIRECTORY: writes the starting inputs of every fuzz
// target into DIRECTORY/<target>/seed-<n>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 1;
    }
    for (const auto& [target, inputs] : fuzz_seeds()) {
        std::filesystem::path folder = std::filesystem::path(argv[1]) / target;
        // Makes the given directory too if it is missing and accepts folders that already exist,
        // so a rerun works; a failure throws.
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < inputs.size(); i++) {
            // The number is the input's index in its list, so a rerun overwrites seed-0 onward but
            // leaves higher-numbered files from a longer list.
            std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(inputs[i].data()),
                      static_cast<std::streamsize>(inputs[i].size()));
        }
    }
    return 0;
}
