// The debugger of the board programs and of the OS-9 runner. It drives the
// machine through its public interface only: registers and the memory
// image, one instruction at a time through execute, or the machine's own
// run loop where nothing has to be looked at between instructions. The
// machine's watched pages go through its read and write (see observed.h).
//
// The debug key (the terminal's quit key) stops the program at the next
// instruction boundary; so do breakpoints, watchpoints, a chosen OS-9
// service call, and an invalid instruction, which is reported only when
// the program goes on.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "cpu/mc6809.h"
#include "debug/debug_terminal.h"
#include "debug/observed.h"
#include "debug/symbols.h"

namespace debug {

// What differs between the programs.
struct machine_link {
    // Ends the program as its escape (or abort) key would; does not return.
    void (*quit)() = nullptr;
    // The OS-9 runner: the name of a service by its code, else nullptr.
    // Null on the boards, where SWI2 is an ordinary interrupt.
    const char* (*service_name)(uint8_t code) = nullptr;
};

class debugger final : public access_observer {
public:
    // The terminal's line mode is taken as it is at construction.
    debugger(mc6809& cpu, machine_link link);
    ~debugger();
    debugger(const debugger&) = delete;
    debugger& operator=(const debugger&) = delete;

    bool load_symbols(const std::string& path, uint16_t base, std::string& error);
    // A breakpoint at the expression's address, as `b` sets it.
    bool add_breakpoint(const std::string& expression, std::string& error);
    // The debug key: the terminal's quit signal now stops the program.
    void catch_debug_key();
    // Runs the program to its end, stopped before its first instruction
    // when asked. Returns when the machine halts for good; q ends the
    // process through the link.
    void run(bool start_stopped);

    // The OS-9 module whose execution entry is entry: the address of its
    // header, found by its sync bytes and parity; nullopt if none.
    static std::optional<uint16_t> module_start(const uint8_t* memory, uint16_t entry);

    // access_observer
    void accessed(uint16_t address, uint8_t value, bool write) override;
    bool hold_invalid(const char* text) override;

private:
    enum class kind { code, watch, service };
    struct point {
        int number;
        kind what;
        uint16_t address = 0;
        uint32_t length = 1;
        bool on_read = false, on_write = false;
        uint8_t service = 0;
    };
    enum class event {
        none,
        start,
        breakpoint,
        watch,
        service,
        key,
        invalid,
        arrived,
        detached,
        ended
    };
    enum class action { step, next, go, stop };
    struct command_result {
        action what = action::go;
        unsigned count = 1;
    };
    struct target {
        uint16_t pc;
        uint16_t s;
    };
    struct watch_hit {
        bool happened = false;
        int number = 0;
        uint16_t address = 0;
        uint8_t value = 0;
        bool write = false;
    };

    mc6809& cpu;
    machine_link link;
    debug_terminal terminal;
    symbol_table symbols;
    std::vector<point> points;
    int next_number = 1;
    std::vector<uint8_t> code_breaks = std::vector<uint8_t>(0x10000);
    uint8_t service_breaks[256] = {};
    bool watching = false;
    bool original_ram[256] = {};
    watch_hit hit;
    bool invalid_held = false;
    bool releasing = false;
    bool detached = false;
    std::string invalid_text;
    int stopped_point = 0;     // the point that stopped the program
    uint16_t last_address = 0; // of the instruction executed last
    int armed = 0;             // code and service points: the run must look at each instruction
    std::string last_step;     // the step command Enter repeats

    // debugger.cpp: running
    event perform(const command_result& command);
    event resume(std::optional<target> until, bool check_first);
    event run_freely();
    event execute_one();
    event step_over();
    void release_invalid();
    void detach();
    [[noreturn]] void quit();
    static void forget_key();
    bool at_service_call(uint16_t address) const;
    void announce(event why);
    int point_at(uint16_t address) const;

    // commands.cpp: the prompt and the commands
    command_result command_loop();
    // nullopt: the command was done and the prompt comes again.
    std::optional<command_result> dispatch(const std::string& line);
    bool parse_count(const std::string& text, unsigned& count, unsigned fallback);
    std::optional<uint16_t> address_of(const std::string& text);
    void command_break(const std::vector<std::string>& words);
    void command_delete(const std::vector<std::string>& words);
    void command_watch(const std::vector<std::string>& words);
    void command_registers(const std::vector<std::string>& words);
    void command_memory(const std::vector<std::string>& words);
    void command_enter(const std::vector<std::string>& words);
    void command_unassemble(const std::vector<std::string>& words);
    void command_backtrace();
    void list_points();
    void add_point(point p);
    void update_watched_pages();
    void help();

    // display.cpp
    std::string code_line(uint16_t address, int* length = nullptr) const;
    std::string disassembly(uint16_t address, int* length) const;
    std::string location(uint16_t address) const;
    void show_step(uint16_t address, const std::string& code);
    void show_registers();
    void show_next();
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace debug
