// The fuzz targets' one-input functions on their seeds and on every input
// kept from a fuzzing failure (inputs/<target>/), under the normal build and
// the sanitizer build. An input that crashes, overruns a buffer or leaks a
// host descriptor (the sandbox aborts then) fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/seeds.h"

extern "C" int fuzz_loaders_one_input(const uint8_t* data, size_t size);
extern "C" int fuzz_cpu_one_input(const uint8_t* data, size_t size);
extern "C" int fuzz_paths_one_input(const uint8_t* data, size_t size);
extern "C" int fuzz_start_one_input(const uint8_t* data, size_t size);
extern "C" int fuzz_services_one_input(const uint8_t* data, size_t size);

namespace {

struct fuzz_target {
    const char* name;
    int (*one_input)(const uint8_t*, size_t);
    friend void PrintTo(const fuzz_target& t, std::ostream* os) { *os << t.name; }
};

// Each name does three jobs: key into fuzz_seeds(), folder under SAVED_INPUTS_DIR and suffix of
// the test name. It must therefore match the seeds and folder exactly, be unique, and hold only
// letters, digits and underscores.
const fuzz_target targets[] = {
    {"fuzz_loaders", fuzz_loaders_one_input},   {"fuzz_cpu", fuzz_cpu_one_input},
    {"fuzz_paths", fuzz_paths_one_input},       {"fuzz_start", fuzz_start_one_input},
    {"fuzz_services", fuzz_services_one_input},
};

// A missing folder gives an empty list, which the caller turns into a skipped test.
std::vector<std::filesystem::path> saved_inputs(const std::string& target) {
    std::vector<std::filesystem::path> files;
    std::filesystem::path folder = std::filesystem::path(SAVED_INPUTS_DIR) / target;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

// Stream-buffer iterators take each byte as it is; formatted reading would drop whitespace bytes.
fuzz_input read_input(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class fuzz_replay : public testing::TestWithParam<fuzz_target> {};

TEST_P(fuzz_replay, SeedsRunCleanly) {
    const fuzz_target& target = GetParam();
    std::vector<fuzz_input> seeds = fuzz_seeds()[target.name];
    // Without this check a target with no seeds would pass with nothing run.
    ASSERT_FALSE(seeds.empty());
    for (const fuzz_input& seed : seeds)
        EXPECT_EQ(target.one_input(seed.data(), seed.size()), 0);
}

TEST_P(fuzz_replay, SavedInputsRunCleanly) {
    const fuzz_target& target = GetParam();
    std::vector<std::filesystem::path> files = saved_inputs(target.name);
    // Having no saved input is normal, unlike having no seeds, so it shows as skipped and not as
    // passed.
    if (files.empty()) GTEST_SKIP() << "no input saved for " << target.name;
    for (const std::filesystem::path& file : files) {
        fuzz_input input = read_input(file);
        EXPECT_EQ(target.one_input(input.data(), input.size()), 0) << file;
    }
}

// The lambda names each instance after its target instead of its index, as in
// Targets/fuzz_replay.SeedsRunCleanly/fuzz_cpu, so one target can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Targets, fuzz_replay, testing::ValuesIn(targets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
