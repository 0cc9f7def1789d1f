// The call trace: one line per service call, its name, the registers it
// takes and those it returns, or its error, so that a user can grep a run:
//   [1] I$Open(A=01 X=1000 "data") -> A=03 X=1005
//   [1] F$Link(A=00 X=1000 "nosuch") -> error 221 (Module Not Found)
#include <cstdio>
#include <cstring>

#include "os9/kernel/os9.h"

namespace {

// The registers a call takes or returns; name: X points at a name.
enum registers : uint8_t {
    none = 0,
    ra = 1,
    rb = 2,
    rd = 4,
    rx = 8,
    ry = 16,
    ru = 32,
    name = 64,
};

struct service_info {
    const char* name = nullptr;
    uint8_t in = none;
    uint8_t out = none;
};

struct service_table {
    service_info entries[256];
    constexpr service_table() {
        auto set = [this](int code, const char* n, int in, int out) {
            entries[code] = {n, static_cast<uint8_t>(in), static_cast<uint8_t>(out)};
        };
        set(0x00, "F$Link", ra | rx | name, ra | rb | rx | ry | ru);
        set(0x01, "F$Load", ra | rx | name, ra | rb | rx | ry | ru);
        set(0x02, "F$UnLink", ru, none);
        set(0x03, "F$Fork", ra | rb | rx | name | ry | ru, ra | rx);
        set(0x04, "F$Wait", none, ra | rb);
        set(0x05, "F$Chain", ra | rb | rx | name | ry | ru, none);
        set(0x06, "F$Exit", rb, none);
        set(0x07, "F$Mem", rd, rd | ry);
        set(0x08, "F$Send", ra | rb, none);
        set(0x09, "F$Icpt", rx | ru, none);
        set(0x0A, "F$Sleep", rx, rx);
        set(0x0B, "F$SSpd", ra, none);
        set(0x0C, "F$ID", none, ra | ry);
        set(0x0D, "F$SPrior", ra | rb, none);
        set(0x0E, "F$SSWI", ra | rx, none);
        set(0x0F, "F$PErr", ra | rb, none);
        set(0x10, "F$PrsNam", rx | name, rb | rx | ry);
        set(0x11, "F$CmpNam", rb | rx | ry, none);
        set(0x12, "F$SchBit", rd | rx | ry | ru, rd | ry);
        set(0x13, "F$AllBit", rd | rx | ry, none);
        set(0x14, "F$DelBit", rd | rx | ry, none);
        set(0x15, "F$Time", rx, none);
        set(0x16, "F$STime", rx, none);
        set(0x17, "F$CRC", rx | ry | ru, none);
        set(0x18, "F$GPrDsc", ra | rx, none);
        set(0x19, "F$GBlkMp", rx, rd | ry);
        set(0x1A, "F$GModDr", rx, ry | ru);
        set(0x27, "F$VIRQ", rd | rx | ry, ry);
        set(0x28, "F$SRqMem", rd, rd | ru);
        set(0x29, "F$SRtMem", rd | ru, none);
        set(0x2A, "F$IRQ", ra | rb | rx | ry | ru, none);
        set(0x2B, "F$IOQu", ra, none);
        set(0x2C, "F$AProc", rx, none);
        set(0x2D, "F$NProc", none, none);
        set(0x2E, "F$VModul", rd | rx, ru);
        set(0x2F, "F$Find64", ra | rx, ry);
        set(0x30, "F$All64", rx, ra | rx | ry);
        set(0x31, "F$Ret64", ra | rx, none);
        set(0x32, "F$SSvc", ry, none);
        set(0x33, "F$IODel", rx, none);
        set(0x80, "I$Attach", ra | rx | name, rx | ru);
        set(0x81, "I$Detach", ru, none);
        set(0x82, "I$Dup", ra, ra);
        set(0x83, "I$Create", ra | rb | rx | name, ra | rx);
        set(0x84, "I$Open", ra | rx | name, ra | rx);
        set(0x85, "I$MakDir", rb | rx | name, rx);
        set(0x86, "I$ChgDir", ra | rx | name, rx);
        set(0x87, "I$Delete", rx | name, rx);
        set(0x88, "I$Seek", ra | rx | ru, none);
        set(0x89, "I$Read", ra | rx | ry, ry);
        set(0x8A, "I$Write", ra | rx | ry, ry);
        set(0x8B, "I$ReadLn", ra | rx | ry, ry);
        set(0x8C, "I$WritLn", ra | rx | ry, ry);
        set(0x8D, "I$GetStt", ra | rb | rx, ra | rb | rx | ry | ru);
        set(0x8E, "I$SetStt", ra | rb | rx | ry | ru, none);
        set(0x8F, "I$Close", ra, none);
        set(0x90, "I$DeletX", ra | rx | name, rx);
    }
};

constexpr service_table services;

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
    return services.entries[code].name;
}

void os9::trace_call_begin(uint8_t code) {
    const service_info& info = services.entries[code];
    line_buffer line{traced_call, sizeof traced_call};
    line.add("[%d] ", process_id);
    if (info.name)
        line.add("%s(", info.name);
    else
        line.add("$%02x(", code);
    add_registers(line, *this, info.in);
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
        uint8_t out = services.entries[code].out & static_cast<uint8_t>(~name);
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
