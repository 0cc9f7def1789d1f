// One flag in a page shared by every process of the run (forked children
// inherit it), so that what a child wrote counts for its parent as well.
#include "os9/io/error_output.h"

#include <sys/mman.h>

namespace {

volatile unsigned char* shared_flag() {
    static volatile unsigned char* flag = [] {
        void* page = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        static unsigned char own = 0; // no shared page: this process only
        return page == MAP_FAILED ? &own : static_cast<volatile unsigned char*>(page);
    }();
    return flag;
}

// Made before main, so before any process of the run forks.
[[maybe_unused]] volatile unsigned char* const made_early = shared_flag();

} // namespace

void note_error_output() {
    *shared_flag() = 1;
}

bool error_output_seen() {
    return *shared_flag() != 0;
}

void forget_error_output() {
    *shared_flag() = 0;
}
