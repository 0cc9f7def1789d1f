// Standard streams held closed, and the record of failed writes to them.
#include "os9/io/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/mman.h>
#include <unistd.h>

#include "os9/io/host_errors.h"

namespace {

constexpr int standard_count = 3;

// Closed for the program, by host number.
bool closed[standard_count];

// The first failed write to standard output and to standard error of any
// process of the run: shared memory, made before the first fork.
struct failure_record {
    volatile sig_atomic_t errors[2];
};
failure_record own_record;
failure_record* record = &own_record;

int number_of(const FILE* stream) {
    if (stream == stdin) return 0;
    if (stream == stdout) return 1;
    if (stream == stderr) return 2;
    return -1;
}

// A host descriptor on which the standard stream's own operation fails:
// standard input cannot read it, standard output and error cannot write
// to it. /dev/null, or a pipe end where there is none.
int stand_in(int number) {
    int fd = open("/dev/null", (number == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (fd >= 0) return fd;
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[number == 0 ? 0 : 1]);
    return ends[number == 0 ? 1 : 0];
}

// Puts a stand-in at the host number (which closes what it held).
bool hold(int number) {
    int fd = stand_in(number);
    if (fd < 0) return false;
    if (fd != number) {
        if (dup2(fd, number) < 0) {
            close(fd);
            return false;
        }
        close(fd);
    }
    closed[number] = true;
    return true;
}

bool is_open(int number) {
    return fcntl(number, F_GETFD) != -1 || errno != EBADF;
}

} // namespace

void hold_standard_streams() {
    // In order: each stand-in takes the lowest free number, the one it holds.
    for (int number = 0; number < standard_count; number++)
        if (!is_open(number)) hold(number);
    void* shared = mmap(nullptr, sizeof(failure_record), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED) record = static_cast<failure_record*>(shared);
    record->errors[0] = 0;
    record->errors[1] = 0;
}

bool is_standard_stream(const FILE* stream) {
    return number_of(stream) >= 0;
}

bool standard_stream_closed(const FILE* stream) {
    int number = number_of(stream);
    return number >= 0 && closed[number];
}

int close_standard_stream(FILE* stream) {
    int number = number_of(stream);
    int code = 0;
    // Input is realigned with the host file; output goes out.
    if (fflush(stream) != 0 && number > 0) {
        note_standard_output_failure(stream, errno);
        code = write_error_code(errno);
    }
    if (!hold(number)) close(number);
    closed[number] = true;
    return code;
}

void note_standard_output_failure(const FILE* stream, int host_errno) {
    int number = number_of(stream);
    if (number < 1 || host_errno == EPIPE || host_errno == 0) return;
    if (record->errors[number - 1] == 0) record->errors[number - 1] = host_errno;
}

bool standard_output_intact() {
    for (FILE* stream : {stdout, stderr})
        if (fflush(stream) != 0) note_standard_output_failure(stream, errno);
    static const char* const names[] = {"standard output", "standard error"};
    for (int i = 0; i < 2; i++) {
        if (record->errors[i] == 0) continue;
        fprintf(stderr, "os9run: cannot write to %s: %s\n", names[i], strerror(record->errors[i]));
        return false;
    }
    return true;
}
