// Starting inputs for the fuzz targets: well-formed cases of each input
// format, so that fuzzing begins at the services' and loaders' main paths.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using fuzz_input = std::vector<uint8_t>;

// By target name (fuzz_loaders, fuzz_cpu, fuzz_paths, fuzz_start, fuzz_services).
std::map<std::string, std::vector<fuzz_input>> fuzz_seeds();
