// The machine of the OS-9 runner: a 6809 that carries the state an OS-9
// Level One kernel keeps for one process, and carries out every service
// request (SWI2 + function code) on the host.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "cpu/mc6809.h"

class devdrvr;
class fdes;

class os9 : public virtual mc6809 {
public:
    // Room for a parameter string, its CR included.
    static constexpr int parameter_area_size = 256;

    fdes* paths[16] = {};
    char exec_dir[1024] = {};
    char data_dir[1024] = {};
    int32_t data_top = 0;
    int32_t data_base = 0;
    devdrvr* devices[32] = {};
    int ndevices = 0;
    int trace_level = 0;
    // Set by init_devices when neither OSNINEDIR nor HOME names a root;
    // the runner's entry refuses to start then.
    bool root_missing = false;

    // construction.cpp
    os9();
    ~os9() override;
    // On failure before anything is loaded (no device, a name that does not
    // fit): C set and B = the code. Other failures end the host process.
    void start_program(const char* name, const uint8_t* parameters);

    // memory.cpp
    void set_trace(int level) { trace_level = level; }
    void mark_pages(int32_t first, int32_t last);
    void f_srqmem();

    // dispatch.cpp
    void on_swi2() override;
    int set_error(int code);

    // errors.cpp
    void f_perr();

    // modules.cpp
    void register_module(uint16_t address);
    int compare_names(uint16_t a, uint16_t b);
    void f_link();
    void f_load();
    void f_prsnam();
    void f_cmpnam();
    void f_crc();

    // process.cpp
    void f_unlink();
    void f_fork();
    void f_wait();
    void f_chain();
    void f_exit();
    void f_mem();
    void f_sleep();
    void f_id();
    void f_allbit();
    void f_delbit();
    void f_time();
    // The host process control every service goes through; virtual so that
    // a test harness can run services inside its own process.
    [[noreturn]] virtual void end_process(int status);
    virtual pid_t host_fork();
    virtual pid_t host_wait(int* status);
    virtual void host_sleep(unsigned seconds);

    // os9/io/devices.cpp
    void init_devices();
    void add_host_dirs();
    // Converts the OS-9 path name at source into a full OS-9 path in result
    // (512 bytes) and returns the number of source bytes consumed. A name
    // that does not fit leaves result empty; callers then report 215.
    uint16_t make_path(const uint8_t* source, char* result, int use_exec_dir);
    devdrvr* find_device(const char* path);
    // The device of a path from make_path, or nullptr after error 215 (the
    // name did not fit) or 221 (no device).
    devdrvr* path_device(const char* path);

    // os9/io/io_services.cpp
    void i_dup();
    void i_open(int create);
    void i_mdir();
    void i_chdir();
    void i_deletex(int extended);
    void i_seek();
    void i_read();
    void i_write();
    void i_rdln();
    void i_wrln();
    void i_getstt();
    void i_setstt();
    void i_close();

private:
    // construction.cpp
    int32_t load_program_file(fdes* file);
    // Reports the code on path 2 and ends the process through end_process.
    void end_start(uint8_t code);

    // modules.cpp
    void skip_name();
    int load_modules(fdes* file, uint8_t* header);

    // process.cpp
    bool copy_parameters(uint8_t* buffer);
};

// errors.cpp: the OS-9 error texts, indexed by error code.
extern const char* const error_messages[256];
