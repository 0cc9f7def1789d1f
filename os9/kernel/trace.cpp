// The call trace: one line per service call, its name, the registers it
// takes and those it returns, or its error, so that a user can grep a run:
//   [1] I$Open(A=01 X=1000 "data") -> A=03 X=1005
//   [1] F$Link(A=00 X=1000 "nosuch") -> error 221 (Module Not Found)
#include <cstdio>
#include <cstring>

#include "os9/kernel/os9.h"
#include "os9/kernel/services.h"

using namespace service_registers;

namespace {

// Appends to a fixed buffer, cutting what does not fit.
struct line_buffer {
    char* text;
    size_t size;
    size_t length = 0;
    template <typename... Values> void add(const char* format, Values... values) {
        if (length + 1 >= size) return;
        int n = snprintf(text + length, size - length, format, values...);
        if (n > 0) length = std::min(size - 1, length + static_cast<size_t>(n));
    }
};

void add_name(line_buffer& line, const uint8_t* memory, uint16_t address) {
    constexpr int longest = 40;
    line.add(" \"");
    for (int i = 0; i < longest; i++) {
        uint8_t c = memory[static_cast<uint16_t>(address + i)];
        uint8_t shown = c & 0x7F;
        if (shown <= ' ' || shown == 0x7F) break;
        line.add("%c", shown == '"' ? '\'' : shown);
        if (c & 0x80) break;
    }
    line.add("\"");
}

void add_registers(line_buffer& line, const os9& m, uint8_t set) {
    const char* gap = "";
    auto add = [&](uint8_t bit, const char* format, unsigned value) {
        if (!(set & bit)) return;
        line.add("%s", gap);
        line.add(format, value);
        gap = " ";
    };
    add(ra, "A=%02x", m.a);
    add(rb, "B=%02x", m.b);
    add(rd, "D=%04x", m.d);
    add(rx, "X=%04x", m.x);
    if ((set & name) && (set & rx)) add_name(line, m.memory, m.x);
    add(ry, "Y=%04x", m.y);
    add(ru, "U=%04x", m.u);
}

// The text of the error table without its lead-in ("- ", or $AD and a space).
const char* error_text(uint8_t code) {
    const char* text = error_messages[code];
    if (text[0] == '-' || static_cast<uint8_t>(text[0]) == 0xAD) text++;
    while (*text == ' ')
        text++;
    return text;
}

} // namespace

const char* os9::service_name(uint8_t code) {
    const service* row = find_service(code);
    return row ? row->name : nullptr;
}

void os9::trace_call_begin(uint8_t code) {
    const service* row = find_service(code);
    line_buffer line{traced_call, sizeof traced_call};
    line.add("[%d] ", process.id);
    if (row)
        line.add("%s(", row->name);
    else
        line.add("$%02x(", code);
    add_registers(line, *this, row ? row->in : uint8_t{none});
    line.add(")");
}

void os9::trace_call_end(uint8_t code) {
    if (!traced_call[0]) return;
    char text[512];
    line_buffer line{text, sizeof text};
    line.add("%s -> ", traced_call);
    traced_call[0] = '\0';
    if (cc & C) {
        const char* message = error_text(b);
        if (*message)
            line.add("error %d (%s)", b, message);
        else
            line.add("error %d", b);
    } else {
        const service* row = find_service(code);
        uint8_t out = row ? row->out & static_cast<uint8_t>(~name) : none;
        if (out == none)
            line.add("ok");
        else
            add_registers(line, *this, out);
    }
    fprintf(trace_out(), "%s\n", text);
}

void os9::trace_call_ends_process(int status) {
    if (!traced_call[0]) return;
    fprintf(trace_out(), "%s -> ends with status %d\n", traced_call, status);
    traced_call[0] = '\0';
}
