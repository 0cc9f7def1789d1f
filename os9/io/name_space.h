// The OS-9 name space on the host: the device table, the execution and data
// directories, and the conversion of OS-9 path names into full OS-9 paths
// that select their device by prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class devdrvr;

class name_space {
public:
    static constexpr int device_slots = 32;

    char exec_dir[1024] = {};
    char data_dir[1024] = {};
    devdrvr* devices[device_slots] = {};
    int ndevices = 0;
    // Set by init_devices when neither OSNINEDIR nor HOME names a root;
    // the runner's entry refuses to start then.
    bool root_missing = false;

    void init_devices();
    void name_on_dd(char* path, size_t size) const;
    void add_host_dirs();
    // Converts the OS-9 path name at source into a full OS-9 path in result
    // (512 bytes) and returns the number of source bytes consumed. A name
    // inside image (the 64K memory image) ends at the image's end at the
    // latest. A name that does not fit leaves result empty; callers then
    // report 215.
    uint16_t make_path(const uint8_t* source, char* result, int use_exec_dir,
                       const uint8_t* image) const;
    // The device whose name the path starts with, or nullptr; trace, when
    // not nullptr, is told of a path no device has.
    devdrvr* find_device(const char* path, FILE* trace) const;
};
