// The debugger's prompt and commands, one a line:
//   s [N]  n  c  b [ADDR | svc NAME]  d [N]  w ADDR[,LEN] [r|w|rw]
//   r [REG=VALUE ...]  m ADDR [LEN]  e ADDR BYTE...  u [ADDR [N]]  bt  q  h
#include <cstring>
#include <sstream>
#include <strings.h>

#include "cpu/disassembler.h"
#include "debug/debugger.h"
#include "debug/expression.h"

namespace debug {

namespace {

// Reads lines at the prompt and carries them out until a command lets the program run or a stop
// signal arrives. command_loop() gives each line to dispatch(), which splits it into words and
// either returns a result, for step, next and continue, or calls a command method and returns
// nothing, so that the prompt comes back. Arguments are expressions for evaluate(), often by way
// of parse_count() and address_of(), which print their own errors. Breakpoints and watchpoints
// live in points; code_breaks, service_breaks, armed, watching and the page mapping are derived
// from it and must be brought up to date when it changes.
std::vector<std::string> split_words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// "x = 5" and "x =5" as "x=5", so that an assignment is one word.
std::string join_assignments(std::string text) {
    // Each pass drops one blank and searches from the start again, so a run of blanks goes too: "x
    // = 5" becomes "x = 5", then "x= 5".
    for (size_t at; (at = text.find(" =")) != std::string::npos;)
        text.erase(at, 1);
    // Here the "=" is kept and the blank after it goes, hence at + 1: "x= 5" becomes "x=5".
    for (size_t at; (at = text.find("= ")) != std::string::npos;)
        text.erase(at + 1, 1);
    return text;
}

// Exact and case-sensitive: "s" and "step" match, "ste" and "S" do not.
bool is(const std::string& word, const char* short_form, const char* long_form) {
    return word == short_form || word == long_form;
}

// Four lines of bytes_per_line. The help text states this default and default_listing in words, so
// a change here needs one there.
constexpr unsigned default_dump = 64;
constexpr unsigned default_listing = 10;
constexpr unsigned bytes_per_line = 16;
constexpr unsigned stack_scan = 256; // bytes above S that bt looks at

const char help_text[] =
    "s [N]            step N instructions (1), showing each\n"
    "n                step over a call (BSR, LBSR, JSR, SWI, an OS-9 service call)\n"
    "c                continue\n"
    "b ADDR           breakpoint at ADDR;  b  lists the breakpoints and watchpoints\n"
    "b svc NAME       (os9run) stop before the service call NAME, e.g. b svc F$Fork\n"
    "d N              delete breakpoint or watchpoint N;  d  deletes them all\n"
    "w ADDR[,LEN] [r|w|rw]  stop after the program reads or writes (default w) a byte there\n"
    "r                registers;  r x=$1234 a=5  sets them\n"
    "m ADDR [LEN]     memory in hex and text (64 bytes)\n"
    "e ADDR BYTE...   change memory\n"
    "u [ADDR [N]]     disassemble N instructions (10) from ADDR (pc)\n"
    "bt               return addresses on the S stack\n"
    "q                end the program\n"
    "Enter repeats s or n. ADDR, N and values are expressions: $hex or decimal\n"
    "numbers, registers, symbols, + - * and parentheses (no blanks inside).\n";

} // namespace

// Returns only when the program is to go on or stop; commands that merely show or change something
// keep the loop going.
debugger::command_result debugger::command_loop() {
    for (;;) {
        say("(debug) ");
        std::string line;
        debug_terminal::reading got = terminal.read_line(line, cpu.halted);
        // A stop signal of the program's (SIGTERM, SIGHUP, ...): it ends the
        // program as it would have without the debugger.
        if (got == debug_terminal::reading::stopped) return command_result{action::stop, 0};
        if (got == debug_terminal::reading::end) {
            say("\nend of the debugger's input: the program ends\n");
            quit();
        }
        forget_key(); // the key typed at the prompt means nothing more
        // A blank line stands for the last step or next. When last_step is empty as well,
        // dispatch() finds no words and the prompt simply returns.
        if (split_words(line).empty()) line = last_step;
        if (std::optional<command_result> result = dispatch(line)) return *result;
    }
}

// An empty result means that the command is finished, or was refused with a message, and the
// prompt should come back.
std::optional<debugger::command_result> debugger::dispatch(const std::string& line) {
    std::vector<std::string> words = split_words(join_assignments(line));
    if (words.empty()) return std::nullopt;
    const std::string& command = words[0];
    if (is(command, "s", "step")) {
        command_result result{action::step, 1};
        // A bad count returns before last_step is set, so Enter still repeats the step that was
        // valid before it.
        if (!parse_count(words.size() > 1 ? words[1] : "", result.count, 1)) return std::nullopt;
        // The text is kept, not the count, so an expression in it is evaluated afresh at each
        // repeat.
        last_step = line;
        return result;
    }
    if (is(command, "n", "next")) {
        last_step = line;
        return command_result{action::next, 1};
    }
    // Reached by every command but step and next, even an unknown one: after it, Enter repeats
    // nothing.
    last_step.clear();
    if (is(command, "c", "continue")) return command_result{action::go, 1};
    // The chain below has no case for q, so this relies on quit() not returning; otherwise the
    // unknown-command message would follow.
    if (is(command, "q", "quit")) quit();
    if (is(command, "b", "break"))
        command_break(words);
    else if (is(command, "d", "delete"))
        command_delete(words);
    else if (is(command, "w", "watch"))
        command_watch(words);
    else if (is(command, "r", "registers"))
        command_registers(words);
    else if (is(command, "m", "memory"))
        command_memory(words);
    else if (is(command, "e", "enter"))
        command_enter(words);
    else if (is(command, "u", "unassemble"))
        command_unassemble(words);
    else if (command == "bt")
        command_backtrace();
    else if (is(command, "h", "help") || command == "?")
        say("%s", help_text);
    else
        say("unknown command '%s' (h for help)\n", command.c_str());
    return std::nullopt;
}

// An empty text stands for an argument that was left out and gives fallback. On false the message
// is already printed and count is untouched; callers pass uninitialised variables and must not
// read them then.
bool debugger::parse_count(const std::string& text, unsigned& count, unsigned fallback) {
    if (text.empty()) {
        count = fallback;
        return true;
    }
    std::string error;
    std::optional<int32_t> value = evaluate(text, cpu, symbols, error);
    if (!value) {
        say("%s\n", error.c_str());
        return false;
    }
    if (*value < 1 || *value > 0x1000000) {
        say("a count from 1 to 16777216, not %d\n", *value);
        return false;
    }
    count = static_cast<unsigned>(*value);
    return true;
}

std::optional<uint16_t> debugger::address_of(const std::string& text) {
    std::string error;
    std::optional<int32_t> value = evaluate(text, cpu, symbols, error);
    if (!value) {
        say("%s\n", error.c_str());
        return std::nullopt;
    }
    // Negative values down to -$8000 are taken as 16-bit two's complement: -1 becomes $FFFF and
    // -$8000 becomes $8000.
    if (*value < -0x8000 || *value > 0xFFFF) {
        say("%s is not a 16-bit address\n", text.c_str());
        return std::nullopt;
    }
    return static_cast<uint16_t>(*value);
}

// Takes a copy, so the number given here does not reach the caller's point; callers read it from
// points.back(). Numbers are not reused after a delete, because command_delete() leaves
// next_number alone.
void debugger::add_point(point p) {
    p.number = next_number++;
    if (p.what == kind::code) code_breaks[p.address] = 1;
    if (p.what == kind::service) service_breaks[p.service] = 1;
    // Counts code and service points, two at the same address as two. Watchpoints are tracked by
    // watching instead.
    if (p.what != kind::watch) armed++;
    points.push_back(p);
    // Must come after the push_back, since the pages are worked out from points.
    if (p.what == kind::watch) update_watched_pages();
}

void debugger::command_break(const std::vector<std::string>& words) {
    if (words.size() == 1) return list_points();
    if (words[1] == "svc") {
        if (!link.service_name) return say("service calls are known under os9run only\n");
        if (words.size() != 3) return say("b svc NAME, e.g. b svc F$Fork\n");
        std::optional<int> code;
        // Names are compared without regard to case, and the lowest code with a matching name
        // wins. Codes without a name are skipped.
        for (int c = 0; c < 256 && !code; c++)
            if (const char* name = link.service_name(static_cast<uint8_t>(c)))
                if (strcasecmp(name, words[2].c_str()) == 0) code = c;
        // No name matched, so the word is tried as an expression for the code itself, 0 to 255.
        // The evaluator's own error is dropped in favour of the message about the service call.
        if (!code) {
            std::string error;
            std::optional<int32_t> value = evaluate(words[2], cpu, symbols, error);
            if (!value || *value < 0 || *value > 255)
                return say("no service call %s\n", words[2].c_str());
            code = *value;
        }
        point p{0, kind::service};
        p.service = static_cast<uint8_t>(*code);
        add_point(p);
        const char* name = link.service_name(p.service);
        return say("breakpoint %d: service call %s ($%02x)\n", points.back().number,
                   name ? name : "?", p.service);
    }
    if (words.size() != 2) return say("b ADDR\n");
    std::optional<uint16_t> address = address_of(words[1]);
    if (!address) return;
    point p{0, kind::code};
    p.address = *address;
    add_point(p);
    say("breakpoint %d at %s\n", points.back().number, location(*address).c_str());
}

void debugger::command_delete(const std::vector<std::string>& words) {
    if (words.size() == 1) {
        points.clear();
        say("all breakpoints and watchpoints deleted\n");
    } else {
        bool found = false;
        for (size_t i = 1; i < words.size(); i++) {
            char* end;
            long number = strtol(words[i].c_str(), &end, 10);
            size_t before = points.size();
            // The whole word must be a decimal number. "3x" stops strtol at the x, nothing is
            // erased, and the unchanged size leads to the "no breakpoint" message.
            if (*end == '\0')
                std::erase_if(points, [&](const point& p) { return p.number == number; });
            if (points.size() == before) {
                say("no breakpoint %s\n", words[i].c_str());
            } else {
                found = true;
                say("deleted %ld\n", number);
            }
        }
        // Nothing was removed, so the tables still agree with points.
        if (!found) return;
    }
    // The look-up tables again from what is left.
    std::fill(code_breaks.begin(), code_breaks.end(), 0);
    memset(service_breaks, 0, sizeof service_breaks);
    // Everything is recomputed because the tables hold flags, not counts: with breakpoints 1 and 2
    // both at $1000, deleting 1 must leave code_breaks[$1000] set for 2. After a plain "d" the
    // loop finds nothing and all stays cleared.
    armed = 0;
    for (const point& p : points) {
        if (p.what == kind::code) code_breaks[p.address] = 1;
        if (p.what == kind::service) service_breaks[p.service] = 1;
        if (p.what != kind::watch) armed++;
    }
    update_watched_pages();
}

void debugger::command_watch(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3) return say("w ADDR[,LEN] [r|w|rw]\n");
    std::string where = words[1];
    size_t comma = where.find(',');
    // Without a comma, comma is npos and substr() takes the whole word.
    std::optional<uint16_t> address = address_of(where.substr(0, comma));
    if (!address) return;
    unsigned length = 1;
    if (comma != std::string::npos) {
        // Nothing after the comma counts as a length left out: "w $100," watches one byte.
        if (!parse_count(where.substr(comma + 1), length, 1)) return;
        if (length > 0x10000) return say("a watchpoint covers at most 65536 bytes\n");
    }
    std::string mode = words.size() == 3 ? words[2] : "w";
    if (mode != "r" && mode != "w" && mode != "rw")
        return say("r, w or rw, not %s\n", mode.c_str());
    point p{0, kind::watch};
    p.address = *address;
    p.length = length;
    // Each flag is off only for the opposite single mode, so "rw" sets both.
    p.on_read = mode != "w";
    p.on_write = mode != "r";
    add_point(p);
    say("watchpoint %d on %s, %u byte%s, %s\n", points.back().number, location(*address).c_str(),
        length, length == 1 ? "" : "s", mode.c_str());
}

// A watched page goes through the machine's read and write; a page that was
// RAM before becomes RAM again when nothing watches it.
void debugger::update_watched_pages() {
    // Pages are collected from all points before any is remapped, so a page shared by two
    // watchpoints stays watched when one of them is deleted.
    bool needed[256] = {};
    watching = false;
    for (const point& p : points) {
        if (p.what != kind::watch) continue;
        watching = true;
        // Moves from page to page, not byte by byte. For $10F0 and length $20, offset 0 marks page
        // $10 and adds 16; $1100 then marks page $11 and adds 256, which ends the loop. The cast
        // wraps a range that passes $FFFF round to page 0.
        for (uint32_t offset = 0; offset < p.length;) {
            uint16_t address = static_cast<uint16_t>(p.address + offset);
            needed[address >> 8] = true;
            offset += 256 - (address & 0xFF);
        }
    }
    for (unsigned page = 0; page < 256; page++) {
        bool ram = cpu.ram_page(static_cast<uint16_t>(page << 8));
        if (needed[page] && ram) cpu.map_device(page);
        // original_ram keeps pages that were not RAM to begin with from being turned into RAM
        // here.
        if (!needed[page] && !ram && original_ram[page]) cpu.map_ram(page, page);
    }
}

void debugger::list_points() {
    if (points.empty()) return say("no breakpoints or watchpoints\n");
    for (const point& p : points) {
        switch (p.what) {
        case kind::code: say("%3d  break at %s\n", p.number, location(p.address).c_str()); break;
        case kind::service: {
            const char* name = link.service_name ? link.service_name(p.service) : nullptr;
            say("%3d  break at service call %s ($%02x)\n", p.number, name ? name : "?", p.service);
            break;
        }
        case kind::watch:
            say("%3d  watch %s, %u byte%s, %s\n", p.number, location(p.address).c_str(), p.length,
                p.length == 1 ? "" : "s",
                p.on_read && p.on_write ? "rw"
                : p.on_read             ? "r"
                                        : "w");
            break;
        }
    }
}

// Assignments take effect one by one, left to right, so "r x=5 y=x+1" sets y to 6. An error ends
// the command without showing the registers, and the assignments before it stay made.
void debugger::command_registers(const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); i++) {
        size_t equals = words[i].find('=');
        if (equals == std::string::npos) return say("r REG=VALUE, e.g. r x=$1234\n");
        std::string name = words[i].substr(0, equals);
        int bits = 0;
        // Checks the name and fetches the width that the range test below needs.
        if (!register_value(cpu, name, &bits)) return say("no register %s\n", name.c_str());
        std::string error;
        std::optional<int32_t> value = evaluate(words[i].substr(equals + 1), cpu, symbols, error);
        if (!value) return say("%s\n", error.c_str());
        // Signed and unsigned forms are both accepted: for 8 bits -1 and $FF store the same value,
        // while 256 is refused.
        int32_t low = bits == 8 ? -0x80 : -0x8000;
        int32_t high = bits == 8 ? 0xFF : 0xFFFF;
        if (*value < low || *value > high)
            return say("%s is %d bits wide: %d does not fit\n", name.c_str(), bits, *value);
        uint16_t v = static_cast<uint16_t>(*value);
        std::string r = name;
        for (char& c : r)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (r == "a") cpu.a = static_cast<uint8_t>(v);
        if (r == "b") cpu.b = static_cast<uint8_t>(v);
        if (r == "d") cpu.d = v;
        if (r == "x") cpu.x = v;
        if (r == "y") cpu.y = v;
        if (r == "u") cpu.u = v;
        if (r == "s") cpu.s = v;
        if (r == "pc") cpu.pc = v;
        if (r == "dp") cpu.dp = static_cast<uint8_t>(v);
        // CC is set through its setter, not by writing a field as for the others, just as the
        // trace reads it through condition_codes().
        if (r == "cc") cpu.set_condition_codes(static_cast<uint8_t>(v));
    }
    show_registers();
}

// Straight from the image: showing memory never touches a device.
void debugger::command_memory(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3) return say("m ADDR [LEN]\n");
    std::optional<uint16_t> address = address_of(words[1]);
    unsigned length;
    if (!address || !parse_count(words.size() == 3 ? words[2] : "", length, default_dump)) return;
    // A longer request is cut to the whole address space without a message; beyond that the
    // addresses would only repeat.
    if (length > 0x10000) length = 0x10000;
    for (unsigned line = 0; line < length; line += bytes_per_line) {
        uint16_t start = static_cast<uint16_t>(*address + line);
        std::string hex, text;
        for (unsigned i = 0; i < bytes_per_line; i++) {
            // Pads a short last line by the width of one "xx " group, so that its text column
            // lines up with the lines above. With a length of 20, the second line has 4 bytes and
            // 12 pads.
            if (line + i >= length) {
                hex += "   ";
                continue;
            }
            // The cast wraps at the top of memory: a line from $FFF8 shows eight bytes up to $FFFF
            // and then eight from $0000.
            uint8_t byte = cpu.memory[static_cast<uint16_t>(start + i)];
            char two[4];
            snprintf(two, sizeof two, "%02x ", byte);
            hex += two;
            text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
        }
        say("%04x  %s %s\n", start, hex.c_str(), text.c_str());
    }
}

void debugger::command_enter(const std::vector<std::string>& words) {
    if (words.size() < 3) return say("e ADDR BYTE...\n");
    std::optional<uint16_t> address = address_of(words[1]);
    if (!address) return;
    // All values are evaluated and checked before the first is written, so a mistake in a later
    // one leaves memory as it was.
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i < words.size(); i++) {
        std::string error;
        std::optional<int32_t> value = evaluate(words[i], cpu, symbols, error);
        if (!value) return say("%s\n", error.c_str());
        if (*value < -0x80 || *value > 0xFF) return say("%s is not a byte\n", words[i].c_str());
        bytes.push_back(static_cast<uint8_t>(*value));
    }
    // Writes go straight into the image, as command_memory() reads it, and wrap from $FFFF to
    // $0000.
    for (size_t i = 0; i < bytes.size(); i++)
        cpu.memory[static_cast<uint16_t>(*address + i)] = bytes[i];
    say("%zu byte%s at %s\n", bytes.size(), bytes.size() == 1 ? "" : "s",
        location(*address).c_str());
}

void debugger::command_unassemble(const std::vector<std::string>& words) {
    if (words.size() > 3) return say("u [ADDR [N]]\n");
    uint16_t address = cpu.pc;
    if (words.size() >= 2) {
        std::optional<uint16_t> given = address_of(words[1]);
        if (!given) return;
        address = *given;
    }
    unsigned count;
    if (!parse_count(words.size() == 3 ? words[2] : "", count, default_listing)) return;
    if (count > 0x10000) count = 0x10000;
    // Each address follows from the length of the instruction before it, so a start in the middle
    // of an instruction lists whatever the bytes from there decode to.
    for (unsigned i = 0; i < count; i++) {
        std::string name = symbols.label(address);
        if (!name.empty()) say("%s:\n", name.c_str());
        int length = 1;
        std::string code = code_line(address, &length);
        // Trailing blanks are padding for a column that this listing does not have.
        while (!code.empty() && code.back() == ' ')
            code.pop_back();
        say("%s %s\n", address == cpu.pc ? "=>" : "  ", code.c_str());
        address = static_cast<uint16_t>(address + length);
    }
}

// Every word in the 256 bytes above S whose bytes before it are a BSR,
// LBSR or JSR that ends there: a return address as far as one can tell.
void debugger::command_backtrace() {
    int found = 0;
    // The second condition keeps both bytes of the word at or below $FFFF, so the scan stops at
    // the top of memory instead of wrapping.
    for (unsigned offset = 0; offset + 1 < stack_scan && cpu.s + offset + 1 <= 0xFFFF; offset++) {
        uint16_t slot = static_cast<uint16_t>(cpu.s + offset);
        // The high byte is at the lower address, as the 6809 pushes it.
        uint16_t back = static_cast<uint16_t>(cpu.memory[slot] << 8 | cpu.memory[slot + 1]);
        // The calls looked for are two to four bytes long. If the word is $1003 and $1000 holds BD
        // 20 00, size 2 finds $20, no call; size 3 finds $BD, and the disassembler's length of 3
        // confirms it.
        for (int size = 2; size <= 4; size++) {
            uint16_t call = static_cast<uint16_t>(back - size);
            uint8_t opcode = cpu.memory[call];
            bool is_call = opcode == 0x8D || opcode == 0x17 || opcode == 0x9D || opcode == 0xAD ||
                           opcode == 0xBD;
            char text[40];
            // Just the length matters here: an opcode byte that happens to match but whose
            // instruction would not end exactly at the word is rejected. The text is thrown away.
            if (!is_call || disassemble(cpu.memory, call, text, sizeof text) != size) continue;
            int length;
            say("#%d  s+%-3u %s  called from %s: %s\n", found++, offset, location(back).c_str(),
                location(call).c_str(), disassembly(call, &length).c_str());
            // One call for each stack word is enough; a longer match would list the same slot
            // twice.
            break;
        }
    }
    if (found == 0) say("no return addresses on the S stack\n");
}

} // namespace debug
