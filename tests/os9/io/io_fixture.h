// A machine on a fresh OS-9 root and working directory, and small helpers
// that set the registers up the way a program does before SWI2.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "os9/kernel/os9.h"
#include "tests/os9/release_machine.h"
#include "tests/support/scratch_directory.h"

// Host-side file helpers.
void write_host_file(const std::string& path, std::string_view content);
std::string read_host_file(const std::string& path);
bool host_exists(const std::string& path);

// Runs check in a forked child (killed after 20 s against hangs) and tells
// whether it returned true.
bool in_child(const std::function<bool()>& check);

class io_test : public ::testing::Test {
protected:
    static constexpr uint16_t name_area = 0x1000;
    static constexpr uint16_t buffer_area = 0x2000;

    scratch_directory base;
    std::string root; // the OS-9 root: OSNINEDIR
    std::string work; // the host's current directory: the data directory
    os9* m = nullptr;

    void SetUp() override;
    void TearDown() override;

    // B when the service set C, else 0.
    int error() const { return (m->cc & mc6809::C) ? m->b : 0; }
    // A service call as the dispatcher makes it: C clear on entry.
    int call(const std::function<void()>& service);

    // The name followed by CR at name_area, X pointing at it.
    void put_name(std::string_view name);
    void put_bytes(uint16_t address, std::string_view bytes);
    std::string bytes_at(uint16_t address, int count) const;

    // Path services on the name or buffer areas; each returns error().
    int open(std::string_view name, int mode);
    int create(std::string_view name, int mode);
    int make_dir(std::string_view name);
    int change_dir(std::string_view name, int mode = 0);
    int delete_name(std::string_view name);
    int write(int path, std::string_view data);
    int writln(int path, std::string_view data);
    int read(int path, int count);   // the bytes land at buffer_area, Y = count
    int readln(int path, int count); // likewise
    int getstt(int path, int code);
    int setstt(int path, int code);
    int seek(int path, uint32_t position);
    int dup(int path);
    int close(int path);

    // Opens name, expecting success; returns the path number.
    int open_ok(std::string_view name, int mode);
    // The bytes the last read or readln delivered.
    std::string got() const { return bytes_at(buffer_area, m->y); }
};
