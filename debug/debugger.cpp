// Running the program under the debugger: free runs, single steps, steps
// over calls, and what stops them.
#include "debug/debugger.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "debug/expression.h"
#include "os9/module_format/module_format.h"

namespace debug {

namespace {

// The debug key's handler reaches the one debugger through these.
volatile sig_atomic_t key_pressed = 0;
volatile sig_atomic_t running_freely = 0; // the machine's own run loop has the program
mc6809* key_machine = nullptr;
pid_t key_owner = 0;

// Only the process being debugged stops: a forked OS-9 child that shares the
// terminal gets the signal too, and ignores it.
void on_debug_key(int) {
    if (getpid() != key_owner) return;
    key_pressed = 1;
    if (running_freely && key_machine) key_machine->halted = 1;
}

constexpr uint8_t page2_prefix = 0x10;
constexpr uint8_t page3_prefix = 0x11;
constexpr uint8_t swi_opcode = 0x3F;
constexpr uint16_t swi_frame = 12;    // CC A B DP X Y U PC
constexpr uint16_t swi_frame_pc = 10; // where the return address lies in it

// BSR, LBSR and the three JSR forms.
bool call_opcode(uint8_t opcode) {
    return opcode == 0x8D || opcode == 0x17 || opcode == 0x9D || opcode == 0xAD || opcode == 0xBD;
}

uint16_t image_word(const uint8_t* memory, uint16_t address) {
    return static_cast<uint16_t>(memory[address] << 8 | memory[static_cast<uint16_t>(address + 1)]);
}

} // namespace

debugger::debugger(mc6809& cpu, machine_link link) : cpu(cpu), link(link) {
    for (unsigned page = 0; page < 256; page++)
        original_ram[page] = cpu.ram_page(static_cast<uint16_t>(page << 8));
    key_owner = getpid();
}

debugger::~debugger() {
    if (key_machine == &cpu) key_machine = nullptr;
}

bool debugger::load_symbols(const std::string& path, uint16_t base, std::string& error) {
    return symbols.load(path, base, error);
}

bool debugger::add_breakpoint(const std::string& expression, std::string& error) {
    std::optional<int32_t> value = evaluate(expression, cpu, symbols, error);
    if (!value) return false;
    point p{0, kind::code};
    p.address = static_cast<uint16_t>(*value);
    add_point(p);
    return true;
}

void debugger::catch_debug_key() {
    key_machine = &cpu;
    key_owner = getpid();
    struct sigaction action {};
    action.sa_handler = on_debug_key;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGQUIT, &action, nullptr);
}

std::optional<uint16_t> debugger::module_start(const uint8_t* memory, uint16_t entry) {
    for (int start = entry; start >= 0; start--) {
        if (start + 11 > 0xFFFF || check_header(memory + start, header_parity_bytes) != 0) continue;
        unsigned size = image_word(memory, static_cast<uint16_t>(start + 2));
        unsigned execution = image_word(memory, static_cast<uint16_t>(start + 9));
        if (start + size > entry && start + execution == entry) return static_cast<uint16_t>(start);
    }
    return std::nullopt;
}

void debugger::run(bool start_stopped) {
    key_owner = getpid();
    event why = start_stopped ? event::start : resume(std::nullopt, true);
    while (why != event::ended) {
        if (why == event::detached) {
            why = resume(std::nullopt, true);
            continue;
        }
        // The held report halted the machine; it halts again when made.
        if (why == event::invalid) cpu.halted = 0;
        terminal.take();
        announce(why);
        why = perform(command_loop());
    }
    terminal.give_back();
}

debugger::event debugger::perform(const command_result& command) {
    if (command.what == action::stop) return event::ended;
    if (invalid_held) {
        release_invalid();
        return event::ended;
    }
    switch (command.what) {
    case action::step:
        for (unsigned i = 0; i < command.count; i++) {
            if (i > 0 && key_pressed) {
                key_pressed = 0;
                return event::key;
            }
            if (i > 0 && code_breaks[cpu.pc]) {
                stopped_point = point_at(cpu.pc);
                return event::breakpoint;
            }
            uint16_t at = cpu.pc;
            std::string code = code_line(at);
            event why = execute_one();
            if (why == event::detached) return why;
            show_step(at, code);
            if (why != event::none) return why;
        }
        return event::arrived;
    case action::next: return step_over();
    case action::stop: return event::ended;
    case action::go: {
        terminal.give_back();
        return resume(std::nullopt, false);
    }
    }
    return event::arrived;
}

// Runs until something stops the program: with nothing to look at between
// instructions, in the machine's own run loop at full speed.
debugger::event debugger::resume(std::optional<target> until, bool check_first) {
    if ((armed == 0 && !watching && !until) || detached) return run_freely();
    for (bool first = !check_first;; first = false) {
        if (key_pressed) {
            key_pressed = 0;
            return event::key;
        }
        if (!first) {
            uint16_t pc = cpu.pc;
            if (until && pc == until->pc && cpu.s >= until->s) return event::arrived;
            if (code_breaks[pc]) {
                stopped_point = point_at(pc);
                return event::breakpoint;
            }
            if (at_service_call(pc) && service_breaks[cpu.memory[static_cast<uint16_t>(pc + 2)]]) {
                stopped_point = 0;
                for (const point& p : points)
                    if (p.what == kind::service &&
                        p.service == cpu.memory[static_cast<uint16_t>(pc + 2)])
                        stopped_point = p.number;
                return event::service;
            }
        }
        event why = execute_one();
        if (why == event::detached) return run_freely();
        if (why != event::none) return why;
    }
}

debugger::event debugger::run_freely() {
    running_freely = 1;
    if (!key_pressed) cpu.run();
    running_freely = 0;
    if (invalid_held) return event::invalid;
    if (key_pressed) {
        key_pressed = 0;
        cpu.halted = 0;
        return event::key;
    }
    return event::ended;
}

debugger::event debugger::execute_one() {
    last_address = cpu.pc;
    bool service_call = at_service_call(last_address);
    hit = {};
    cpu.execute();
    // What the machine's run loop does between instructions: signals,
    // flushing output.
    if (cpu.attention) {
        cpu.attention = 0;
        cpu.attend();
    }
    // F$Fork goes on in the child as the new program: the debugger stays
    // with the process it was started in.
    if (service_call && getpid() != key_owner) {
        detach();
        return event::detached;
    }
    if (invalid_held) return event::invalid;
    if (cpu.halted) return event::ended;
    if (hit.happened) return event::watch;
    return event::none;
}

// A call (BSR, LBSR, JSR; SWI, SWI2, SWI3 through their vectors) runs to its
// return; anything else, an OS-9 service call too, is one step.
debugger::event debugger::step_over() {
    uint16_t at = cpu.pc;
    uint16_t stack = cpu.s;
    uint8_t opcode = cpu.memory[at];
    bool software_interrupt =
        opcode == swi_opcode || ((opcode == page2_prefix || opcode == page3_prefix) &&
                                 cpu.memory[static_cast<uint16_t>(at + 1)] == swi_opcode);
    std::string code = code_line(at);
    event why = execute_one();
    if (why == event::detached) return why;
    std::optional<target> until;
    if (why == event::none && call_opcode(opcode) && cpu.s == static_cast<uint16_t>(stack - 2))
        until = target{image_word(cpu.memory, cpu.s), stack};
    if (why == event::none && software_interrupt &&
        cpu.s == static_cast<uint16_t>(stack - swi_frame))
        until = target{image_word(cpu.memory, static_cast<uint16_t>(cpu.s + swi_frame_pc)), stack};
    if (!until) {
        show_step(at, code);
        return why == event::none ? event::arrived : why;
    }
    terminal.give_back();
    why = resume(until, true);
    terminal.take();
    if (why == event::arrived) show_step(at, code);
    return why;
}

void debugger::release_invalid() {
    invalid_held = false;
    terminal.give_back();
    releasing = true;
    cpu.invalid(invalid_text.c_str());
    releasing = false;
}

// In a forked child: no more stops; the program runs on at full speed.
void debugger::detach() {
    detached = true;
    points.clear();
    armed = 0;
    update_watched_pages();
    key_pressed = 0;
}

void debugger::quit() {
    terminal.give_back();
    fflush(nullptr);
    link.quit();
    exit(0); // a link's quit does not return
}

void debugger::forget_key() {
    key_pressed = 0;
}

bool debugger::at_service_call(uint16_t address) const {
    return link.service_name && cpu.memory[address] == page2_prefix &&
           cpu.memory[static_cast<uint16_t>(address + 1)] == swi_opcode;
}

int debugger::point_at(uint16_t address) const {
    for (const point& p : points)
        if (p.what == kind::code && p.address == address) return p.number;
    return 0;
}

void debugger::accessed(uint16_t address, uint8_t value, bool write) {
    if (!watching || detached || hit.happened) return;
    for (const point& p : points) {
        if (p.what != kind::watch || static_cast<uint16_t>(address - p.address) >= p.length ||
            !(write ? p.on_write : p.on_read))
            continue;
        hit = {true, p.number, address, value, write};
        return;
    }
}

bool debugger::hold_invalid(const char* text) {
    if (releasing || detached || getpid() != key_owner) return false;
    invalid_held = true;
    invalid_text = text ? text : "";
    return true;
}

} // namespace debug
