// The machine of the OS-9 runner: a 6809 that carries the state an OS-9
// Level One kernel keeps for one process, and carries out every service
// request (SWI2 + function code) on the host.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include "cpu/mc6809.h"
#include "os9/io/name_space.h"
#include "os9/io/path_table.h"
#include "os9/io/status_machine.h"
#include "os9/kernel/process_ids.h"

class devdrvr;
class fdes;

class os9 : public virtual mc6809, public status_machine {
public:
    // Room for a parameter string, its CR included.
    static constexpr int parameter_area_size = 256;

    path_table paths;
    int32_t data_top = 0;
    int32_t data_base = 0;
    name_space names;
    devdrvr* standard_driver = nullptr; // the driver of paths 0-2 at the start
    int trace_level = 0;

    // The OS-9 process's own state, as a new process starts with it: a
    // fork's child and the fuzz sandbox's restore reset it by one assignment.
    struct process_state {
        // Its id (1 for the runner's command, unique across the run for
        // every child) and the host pids of its children by id.
        uint8_t id = 1;
        pid_t child_pids[256] = {};
        pid_t last_child = 0;                        // the child F$Fork made last
        volatile sig_atomic_t waiting_for_child = 0; // in F$Wait
        // F$Icpt: the routine a signal runs (0: none; the process then ends).
        uint16_t intercept_routine = 0;
        uint16_t intercept_data = 0;
        // A signal recorded by the host handler or by F$Send, waiting for the
        // next instruction boundary; -1 when there is none.
        volatile sig_atomic_t pending_signal = -1;
        volatile sig_atomic_t woken = 0; // S$Wake came: a sleep ends
        // F$SSWI: the routines of SWI and SWI3 by number (0: the CPU's own).
        uint16_t swi_routines[4] = {};
        // The data area F$Fork or F$Chain asked for, in pages (B); the start
        // gives the larger of it and the module's own.
        int requested_data_pages = 0;
    };
    process_state process;
    process_ids processes;

    // The modules of the run's directory this process has a copy of
    // (run_modules.cpp); kept ones were handed to the program (F$Load,
    // F$Link, its own program) and keep their memory.
    struct mapped_module {
        uint32_t serial = 0;
        uint16_t address = 0;
        uint32_t size = 0;
        bool kept = false;
    };
    struct module_view {
        mapped_module mapped[64];
        uint32_t seen_generation = ~0u; // of the directory at $0300
        uint32_t program_serial = 0;    // the directory's entry of the program
    };
    module_view view;

    // The call trace (one line per service call) and where all trace goes.
    bool trace_calls = false;
    FILE* trace_stream = nullptr;
    FILE* trace_out() const { return trace_stream ? trace_stream : stderr; }

    // construction.cpp
    os9();
    ~os9() override;
    // On failure before anything is loaded (no device, a name that does not
    // fit): C set and B = the code. Other failures end the host process.
    void start_program(const char* name, const uint8_t* parameters);
    // The runner's own start of its command: on a missing module it says
    // where it looked.
    void start_command(const char* name, const uint8_t* parameters);
    // The runner's command ends with the error code: the OS-9 error line,
    // unless the run has already said something on standard error.
    void report_command_error(uint8_t code);

    // memory.cpp
    void set_trace(int level) { trace_level = level; }
    void mark_pages(int32_t first, int32_t last);
    void f_mem();
    void f_allbit();
    void f_delbit();
    void f_srqmem();
    // The highest free stretch of that many pages, marked in use: its
    // address, or -1. Registers stay as they are.
    int32_t take_pages(int pages);
    void free_pages(uint16_t address, uint32_t size);
    // Can the pages from first up to end be had (free, below $FA00)?
    bool pages_free(int32_t first, int32_t end) const;

    // dispatch.cpp: the handlers are the service table's (services.cpp).
    void on_swi2() override;
    int set_error(int code) override;
    // What the paths' status calls reach of the machine.
    uint8_t& register_b() override { return b; }
    uint16_t& register_x() override { return x; }
    uint16_t& register_y() override { return y; }
    uint16_t& register_u() override { return u; }
    uint8_t read_byte(uint16_t address) override { return read(address); }
    void write_byte(uint16_t address, uint8_t byte) override { write(address, byte); }
    // trace.cpp
    void trace_call_begin(uint8_t code);
    void trace_call_end(uint8_t code);
    // Finishes the traced call's line for a call that ends the process.
    void trace_call_ends_process(int status);
    // The OS-9 name of a service code, or nullptr.
    static const char* service_name(uint8_t code);

    // signals.cpp
    // Installs the host handlers that turn the keyboard signals and
    // F$Send's host signals into OS-9 signals for this machine.
    void catch_signals();
    // Records an OS-9 signal (may run in a host signal handler).
    void receive_signal(int code, int host_signal);
    // At an instruction boundary: runs the intercept routine for a
    // pending signal.
    void deliver_signal();
    // The frame's run loop calls it between instructions once attention is set.
    void attend() override;
    bool signal_arrived() const {
        return process.pending_signal >= 0 || process.woken || stop_requested();
    }
    void f_icpt();
    void f_send();
    void f_sswi();
    void on_swi() override;
    void on_swi3() override;
    virtual int host_send(pid_t pid, int code);

    // run_signals.cpp
    // The keyboard's signals are this process's: it used the terminal last,
    // or it waits for the one that did.
    bool takes_keyboard_signal() const;
    void hand_keyboard_to_child();
    // SIGTERM and SIGHUP end the whole run (in the runner's own process):
    // end_other_processes, from the stop signal's handler, sends every other
    // process of the run SIGTERM, which each ends by as its own stop.
    void end_run_on_termination();
    void end_other_processes() const;
    // stop.cpp
    // SIGTERM and SIGHUP stop the process; a file size limit is an error
    // of the write, not the end of the process.
    void catch_stop_signals();
    // Ends the process as a stop signal does, with status, or by raising
    // host_signal when it is not 0 (async-signal-safe): at once while
    // nothing waits in a buffer, else at the next instruction boundary.
    void stop_process(int status, int host_signal, bool give_back_terminal, bool newline);
    bool stop_requested() const;
    // At an instruction boundary: the end of a stopped process, its paths'
    // output sent out first.
    void finish_stop();
    // Sends out what every path still buffers, naming what the host
    // refused on standard error; the OS-9 code of the first failure, or 0.
    int send_out_paths();
    // The status a process ending with status ends with once its output
    // is sent out.
    int status_after_output(int status);

    // errors.cpp
    void f_perr();

    // run_modules.cpp
    // Enters the module at address in the run's directory with a lasting link.
    void register_module(uint16_t address);
    // Brings $0300 in line with the run's directory when it changed.
    void sync_module_directory(bool force = false);
    // The module's copy in this process (made when missing): its address,
    // or -1 when memory is full or the module is gone.
    int32_t map_module(uint32_t serial, uint32_t size, bool kept);
    // Enters the module in this process's memory into the run's directory:
    // as the program of runner when that is nonzero.
    void publish_module(uint16_t address, uint32_t size, pid_t runner);
    void forget_mappings_in(int32_t first, int32_t end);
    void mark_mapped_modules();
    // The program's entry in the run's directory loses this process.
    void leave_program();
    mapped_module* mapping_of(uint32_t serial);
    mapped_module* mapping_at(uint16_t address);

    // modules.cpp
    int compare_names(uint16_t a, uint16_t b);
    void f_link();
    void f_load();
    void f_unlink();
    void f_prsnam();
    void f_cmpnam();
    void f_crc();

    // process.cpp
    void f_fork();
    void f_wait();
    void f_chain();
    void f_exit();
    void f_sleep();
    void f_id();
    void f_sprior();

    // time.cpp
    void f_time();
    void f_stime();

    // The host process control every service goes through; virtual so that
    // a test harness can run services inside its own process.
    [[noreturn]] virtual void end_process(int status);
    virtual pid_t host_fork();
    virtual pid_t host_wait(int* status);
    // Sleeps the ticks (60 a second); the ticks left when a signal came.
    virtual unsigned host_sleep(unsigned ticks);
    // F$Sleep with X = 0: until a signal arrives or a child ends.
    virtual void host_pause();

    // names.cpp: the name space's look-ups, in this machine's memory and trace.
    // Converts the OS-9 path name at source into a full OS-9 path in result
    // (512 bytes) and returns the number of source bytes consumed. A name
    // that does not fit leaves result empty; callers then report 215.
    uint16_t make_path(const uint8_t* source, char* result, int use_exec_dir);
    devdrvr* find_device(const char* path);
    // The device of a path from make_path, or nullptr after error 215 (the
    // name did not fit) or 221 (no device).
    devdrvr* path_device(const char* path);
    // I$Attach, I$Detach (attach.cpp)
    void i_attach();
    void i_detach();

    // io_services.cpp
    void i_dup();
    void i_create();
    void i_open();
    void open_path_at(const char* path, int mode, int create);
    void i_makdir();
    void i_chgdir();
    void i_delete();
    void i_deletx();
    void i_seek();
    void i_read();
    void i_write();
    void i_readln();
    void i_writln();
    void i_getstt();
    void i_setstt();
    void i_close();

private:
    // construction.cpp
    int32_t load_program_file(fdes* file);
    int32_t load_from_directory(const uint8_t* name);
    void take_memory_for_program(int32_t end, int32_t top);
    bool module_header(const uint8_t* name, uint8_t* header);
    // Loads the open module file (its last use is dropped) and prepares the process.
    void start_module_file(fdes* file, const uint8_t* parameters);
    void start_loaded_module(int32_t end, const uint8_t* parameters);

public:
    int requested_memory_error(const uint8_t* name, int pages);

private:
    // Reports the code on path 2 and ends the process through end_process.
    // The runner's command start names the host file it did not find.
    void end_start(uint8_t code, const char* missing_path = nullptr, devdrvr* device = nullptr);
    void explain_missing_module(const char* path, devdrvr* device) const;
    void explain_unreadable_module(const char* path, devdrvr* device) const;
    bool starting_command = false;
    // The traced call's name and inputs, until its line is finished.
    char traced_call[256] = {};
    uint8_t unknown_reported[32] = {};
    // dispatch.cpp
    void refuse_service(uint8_t code);

    // run_modules.cpp
    bool mapping_holds(const mapped_module& mapping);
    void forget_mapping(mapped_module& mapping, bool free_memory);
    void add_mapping(uint32_t serial, uint16_t address, uint32_t size, bool kept);

    // modules.cpp
    void skip_name();
    int load_modules(fdes* file, uint8_t* header);

    // io_services.cpp: I$Open and I$Create, I$Delete and I$DeletX.
    void open_path(int create);
    void delete_path(bool in_execution_directory);

    // process.cpp
    bool copy_parameters(uint8_t* buffer);
    void become_child(int id);
    static void signals_to_wait_for(sigset_t* set);
    uint8_t collect_child(pid_t pid);
};

// The module name a caller gives (a name ended by bit 7 or by a byte that
// cannot be in a name), lower case, into name (32 bytes); its length, or 0
// when it is no name (or a path, a "/" after it, when slash_makes_path).
int caller_module_name(const uint8_t* text, int32_t limit, char* name,
                       bool slash_makes_path = true);

// errors.cpp: the OS-9 error texts, indexed by error code.
extern const char* const error_messages[256];
