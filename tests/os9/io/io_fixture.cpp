/*
 * Calls the OS-9 path services of an os9 machine directly from C++, with no 6809 program running.
 * SetUp prepares the directories and the environment before it constructs the machine, and
 * TearDown releases it. A service helper places any name or data in emulated memory, loads the
 * registers and goes through call(), which turns the carry flag and B into one result. Other
 * results stay in registers and in the shared buffer, so a test must look at them before the next
 * helper overwrites them.
 */
#include "tests/os9/io/io_fixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os9/io/devdrvr.h"
#include "os9/io/devterm.h"
#include "os9/io/fdes.h"
#include "os9/io/hostnode.h"
#include "tests/support/process.h"

void write_host_file(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened reads as an empty string, so use host_exists to tell a missing file
// from an empty one.
std::string read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lstat does not follow links, so a dangling link counts as existing.
bool host_exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The verdict travels back as the exit status, 0 for true. Failed gtest expectations inside check
// would be lost with the child, so check must return its result.
bool in_child(const std::function<bool()>& check) {
    process_result run =
        run_in_child([&] { return check() ? 0 : 1; }, "", input_end::after_input, 20000);
    return run.exit_status == 0;
}

void io_test::SetUp() {
    root = base.path() + "/root";
    work = base.path() + "/work";
    mkdir(root.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    mkdir((root + "/CMDS").c_str(), 0755);
    // This must come before the constructor, which takes the disk root from the variable.
    setenv("OSNINEDIR", root.c_str(), 1);
    ASSERT_EQ(chdir(work.c_str()), 0);
    // A directory of an earlier test may have had this one's inode.
    forget_directory_marks();
    m = new os9();
}

void io_test::TearDown() {
    release_machine(m);
    chdir("/");
}

int io_test::call(const std::function<void()>& service) {
    // A carry left by an earlier failing call would otherwise make error() report a failure for a
    // service that does not touch the flag.
    m->cc &= static_cast<uint8_t>(~mc6809::C);
    service();
    return error();
}

void io_test::put_bytes(uint16_t address, std::string_view bytes) {
    // The cast wraps addresses at 64K, so data may run from 0xFFFF on to 0x0000.
    for (size_t i = 0; i < bytes.size(); i++)
        m->memory[static_cast<uint16_t>(address + i)] = static_cast<uint8_t>(bytes[i]);
}

std::string io_test::bytes_at(uint16_t address, int count) const {
    std::string bytes;
    for (int i = 0; i < count; i++)
        bytes += static_cast<char>(m->memory[static_cast<uint16_t>(address + i)]);
    return bytes;
}

// A name may have up to 4095 characters; a longer one would put its CR into buffer_area.
void io_test::put_name(std::string_view name) {
    put_bytes(name_area, name);
    m->memory[name_area + name.size()] = 0x0D;
    m->x = name_area;
}

int io_test::open(std::string_view name, int mode) {
    put_name(name);
    m->a = static_cast<uint8_t>(mode);
    return call([&] { m->i_open(); });
}

int io_test::create(std::string_view name, int mode) {
    put_name(name);
    m->a = static_cast<uint8_t>(mode);
    return call([&] { m->i_create(); });
}

int io_test::make_dir(std::string_view name) {
    put_name(name);
    return call([&] { m->i_makdir(); });
}

int io_test::change_dir(std::string_view name, int mode) {
    put_name(name);
    m->a = static_cast<uint8_t>(mode);
    return call([&] { m->i_chgdir(); });
}

int io_test::delete_name(std::string_view name) {
    put_name(name);
    return call([&] { m->i_delete(); });
}

int io_test::write(int path, std::string_view data) {
    put_bytes(buffer_area, data);
    m->a = static_cast<uint8_t>(path);
    m->x = buffer_area;
    m->y = static_cast<uint16_t>(data.size());
    return call([&] { m->i_write(); });
}

int io_test::writln(int path, std::string_view data) {
    put_bytes(buffer_area, data);
    m->a = static_cast<uint8_t>(path);
    m->x = buffer_area;
    m->y = static_cast<uint16_t>(data.size());
    return call([&] { m->i_writln(); });
}

int io_test::read(int path, int count) {
    m->a = static_cast<uint8_t>(path);
    m->x = buffer_area;
    m->y = static_cast<uint16_t>(count);
    return call([&] { m->i_read(); });
}

// Y goes in as the limit and comes back as the length got() uses. After an error it still holds
// the limit, so got() would return old bytes.
int io_test::readln(int path, int count) {
    m->a = static_cast<uint8_t>(path);
    m->x = buffer_area;
    m->y = static_cast<uint16_t>(count);
    return call([&] { m->i_readln(); });
}

// B carries the code in and an error out. X is left alone, so codes that fill an area need it set
// first.
int io_test::getstt(int path, int code) {
    m->a = static_cast<uint8_t>(path);
    m->b = static_cast<uint8_t>(code);
    return call([&] { m->i_getstt(); });
}

int io_test::setstt(int path, int code) {
    m->a = static_cast<uint8_t>(path);
    m->b = static_cast<uint8_t>(code);
    return call([&] { m->i_setstt(); });
}

int io_test::seek(int path, uint32_t position) {
    m->a = static_cast<uint8_t>(path);
    // Position 69999 becomes X = 1 and U = 4463.
    m->x = static_cast<uint16_t>(position >> 16);
    m->u = static_cast<uint16_t>(position);
    return call([&] { m->i_seek(); });
}

int io_test::dup(int path) {
    m->a = static_cast<uint8_t>(path);
    return call([&] { m->i_dup(); });
}

int io_test::close(int path) {
    m->a = static_cast<uint8_t>(path);
    return call([&] { m->i_close(); });
}

int io_test::open_ok(std::string_view name, int mode) {
    // A failure is recorded but does not stop the test, which goes on with whatever A holds.
    EXPECT_EQ(open(name, mode), 0) << name;
    return m->a;
}
