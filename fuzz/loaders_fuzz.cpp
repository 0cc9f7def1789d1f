// Feeds arbitrary bytes to both program image loaders as a file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "frame/loaders.h"

namespace {

class FlatMachine final : public TavoMotorola {
public:
    FlatMachine() { memory = new uint8_t[0x10000](); }
    ~FlatMachine() { delete[] memory; }
    void execute() override {}
    void reset() override {}
    void status() override {}
};

char path[] = "/tmp/tavo-fuzz-image-XXXXXX";

void remove_image() {
    unlink(path);
}

// One file for every input, removed at exit.
const char* image_path() {
    static bool made = false;
    if (!made) {
        int fd = mkstemp(path);
        if (fd < 0) abort();
        close(fd);
        atexit(remove_image);
        made = true;
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) // the S0 header is printed
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = image_path();
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    fwrite(data, 1, size, file);
    fclose(file);

    static FlatMachine machine;
    load_image(machine, path, image_format::intel_hex);
    load_image(machine, path, image_format::srec);
    return 0;
}
