#include "tests/os9/kernel/kernel_fixture.h"

#include "os9/io/devdrvr.h"
#include "os9/io/devterm.h"
#include "os9/kernel/system_area.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

child_result run_in_child(const std::string& directory, const std::function<void()>& body) {
    std::string out_path = directory + "/child.out", err_path = directory + "/child.err";
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        body();
        fflush(nullptr);
        _exit(100);
    }
    int status = 0;
    waitpid(child, &status, 0);
    child_result result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = read_text(out_path);
    result.errors = read_text(err_path);
    return result;
}

void kernel_test::SetUp() {
    std::filesystem::create_directory(root.path() + "/CMDS");
    setenv("OSNINEDIR", root.path().c_str(), 1);
    system_area::run().clear(); // no module of an earlier test
    machine = new os9;
}

// The machine's drivers and descriptors live as long as a runner process;
// a test releases them itself. Paths on the test process's own standard
// streams are freed without closing the streams.
void kernel_test::TearDown() {
    std::set<fdes*> descriptors(std::begin(machine->paths), std::end(machine->paths));
    descriptors.erase(nullptr);
    std::set<devdrvr*> drivers(machine->names.devices,
                               machine->names.devices + machine->names.ndevices);
    for (fdes* path : descriptors) {
        drivers.insert(path->device); // the standard paths' own terminal driver
        auto* terminal = dynamic_cast<fdterm*>(path);
        bool standard = terminal && (terminal->stream == stdin || terminal->stream == stdout ||
                                     terminal->stream == stderr);
        if (!standard) {
            path->refs = 1;
            path->close();
        }
        delete path;
    }
    for (devdrvr* driver : drivers)
        delete driver;
    delete machine;
}

void kernel_test::call(uint8_t code) {
    put_bytes(call_address, {0x10, 0x3F, code});
    machine->pc = call_address + 2;
    machine->on_swi2();
}

void kernel_test::put_bytes(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i++)
        machine->memory[static_cast<uint16_t>(address + i)] = bytes[i];
}

void kernel_test::put_text(uint16_t address, const std::string& text) {
    put_bytes(address, {text.begin(), text.end()});
}

std::vector<uint8_t> kernel_test::bytes_at(uint16_t address, size_t count) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; i++)
        out.push_back(machine->memory[static_cast<uint16_t>(address + i)]);
    return out;
}
