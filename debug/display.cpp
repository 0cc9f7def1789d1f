// What the debugger shows: instructions as the trace shows them (with the
// program's symbols and the OS-9 service names), registers, locations.
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "cpu/disassembler.h"
#include "cpu/trace.h"
#include "debug/debugger.h"

namespace debug {

namespace {

// Only show_next trims; show_step prints the code line as it comes, with the registers after it.
void trim_right(std::string& text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
}

} // namespace

// The disassembler's text with every 4-digit address that is not an
// immediate value written as NAME or NAME+off where a symbol is near.
std::string debugger::disassembly(uint16_t address, int* length) const {
    // length is written without a test on both paths, so it must not be null; code_line passes its
    // own local for this.
    const uint8_t* memory = cpu.memory;
    // True only when the link has a service_name, so the call through that pointer needs no null
    // test here. The instruction is 10 3F and a code byte, three bytes in all; the cast lets the
    // code byte's address wrap from FFFF to 0000.
    if (at_service_call(address)) {
        uint8_t code = memory[static_cast<uint16_t>(address + 2)];
        const char* name = link.service_name(code);
        char text[40];
        if (name)
            snprintf(text, sizeof text, "OS9 %s", name);
        else
            snprintf(text, sizeof text, "OS9 $%02X", code);
        *length = 3;
        return text;
    }
    char text[40];
    *length = disassemble(memory, address, text, sizeof text);
    std::string plain = text;
    if (symbols.empty()) return plain;
    std::string shown;
    // With a symbol NAME at 1234, "$1234" becomes "NAME": the name is appended, i += 4 passes over
    // the digits and the loop's own i++ over the dollar sign.
    for (size_t i = 0; i < plain.size(); i++) {
        size_t digits = 0;
        // The whole run of hex digits is counted, so "$12" or a longer run is not taken for an
        // address. It also means stoul below gets four valid digits and cannot throw.
        while (plain[i] == '$' && i + 1 + digits < plain.size() &&
               std::isxdigit(static_cast<unsigned char>(plain[i + 1 + digits])))
            digits++;
        bool four_digits = digits == 4;
        if (four_digits && (i == 0 || plain[i - 1] != '#')) {
            uint16_t value = static_cast<uint16_t>(std::stoul(plain.substr(i + 1, 4), nullptr, 16));
            std::string name = symbols.describe(value);
            // With no name, the dollar sign is copied below and the digits follow one by one,
            // unchanged.
            if (!name.empty()) {
                shown += name;
                i += 4;
                continue;
            }
        }
        shown += plain[i];
    }
    return shown;
}

// length may be null when the caller does not need the instruction's size.
std::string debugger::code_line(uint16_t address, int* length) const {
    int size = 0;
    std::string text = disassembly(address, &size);
    char line[200];
    trace_code(cpu.memory, address, line, sizeof line, text.c_str());
    if (length) *length = size;
    std::string shown = line;
    return shown;
}

std::string debugger::location(uint16_t address) const {
    char text[8];
    snprintf(text, sizeof text, "$%04x", address);
    std::string name = symbols.describe(address);
    return name.empty() ? text : std::string(text) + " <" + name + ">";
}

// The step functions build code before the instruction executes, since it may overwrite its own
// bytes; the registers are read here, so they show its result.
void debugger::show_step(uint16_t address, const std::string& code) {
    (void)address;
    char registers[100];
    trace_registers(cpu, registers, sizeof registers);
    say("%s %s\n", code.c_str(), registers);
}

void debugger::show_registers() {
    uint8_t cc = cpu.condition_codes();
    char flags[9];
    const char* letters = "EFHINZVC";
    // Bit 7 comes first: cc = 05 gives "-----Z-C".
    for (int bit = 0; bit < 8; bit++)
        flags[bit] = (cc & (0x80 >> bit)) ? letters[bit] : '-';
    flags[8] = '\0';
    say("pc=%04x a=%02x b=%02x d=%04x x=%04x y=%04x u=%04x s=%04x dp=%02x cc=%02x %s\n", cpu.pc,
        cpu.a, cpu.b, cpu.d, cpu.x, cpu.y, cpu.u, cpu.s, cpu.dp, cc, flags);
}

void debugger::show_next() {
    std::string code = code_line(cpu.pc);
    trim_right(code);
    std::string name = symbols.label(cpu.pc);
    if (!name.empty()) say("%s:\n", name.c_str());
    say("=> %s\n", code.c_str());
}

// The program's own output first, so that the two keep their order on the
// terminal.
void debugger::say(const char* format, ...) {
    fflush(stdout);
    va_list arguments;
    va_start(arguments, format);
    vfprintf(terminal.out(), format, arguments);
    va_end(arguments);
}

void debugger::announce(event why) {
    uint16_t pc = cpu.pc;
    switch (why) {
    case event::start:
        say("stopped before the first instruction, at %s\n", location(pc).c_str());
        break;
    case event::breakpoint:
        say("breakpoint %d at %s\n", stopped_point, location(pc).c_str());
        break;
    case event::watch:
        // The access is noticed after the instruction has executed, when pc has already moved on,
        // so the line is made from last_address.
        show_step(last_address, code_line(last_address));
        say("watchpoint %d: %s $%02x %s %s\n", hit.number, hit.write ? "wrote" : "read", hit.value,
            hit.write ? "to" : "from", location(hit.address).c_str());
        break;
    case event::service: {
        // The lookup gives null for an unknown code, shown as a question mark.
        const char* name = link.service_name(cpu.memory[static_cast<uint16_t>(pc + 2)]);
        say("breakpoint %d: service call %s at %s\n", stopped_point, name ? name : "?",
            location(pc).c_str());
        break;
    }
    case event::key: say("stopped by the debug key at %s\n", location(pc).c_str()); break;
    case event::invalid:
        say("invalid instruction%s%s%s (pc=%04x ir=%04x): the program ends with its report "
            "when it goes on\n",
            invalid_text.empty() ? "" : " (", invalid_text.c_str(), invalid_text.empty() ? "" : ")",
            pc, cpu.ir);
        break;
    case event::arrived:
    case event::none:
    case event::detached:
    case event::ended: break;
    }
    // After arrived, show_step has already printed the registers, so only the next instruction is
    // shown.
    if (why != event::arrived) show_registers();
    show_next();
}

} // namespace debug
