// Status display: register items and six rows of memory around S, read
// straight from the image so that showing memory never touches a device.
#include "board/mc6809_x.h"

#include <cstdio>
#include <cstring>

#include "frame/bits.h"

namespace {
constexpr int memory_first_row = 7;
constexpr int memory_rows = 6;
constexpr int bytes_per_row = 8;
constexpr int hex_column = 6;   // first hex pair of a memory row
constexpr int char_column = 30; // first character of a memory row

// The memory rows' line buffer; static like the text utilities' buffers.
char line[40];
} // namespace

void mc6809_X::put_text(int, int, const char*, int) {}

void mc6809_X::flush_output() {
    fflush(stdout);
}

void mc6809_X::attend() {
    flush_output();
}

void mc6809_X::invalid(const char* text) {
    flush_output();
    mc6809::invalid(text);
}

void mc6809_X::status() {
    show_registers();
    show_stack_memory();
}

void mc6809_X::show_registers() {
    put_text(6, 0, hexstr4(pc), 0);
    put_text(6, 1, hexstr4(s), 0);
    put_text(6, 2, hexstr4(u), 0);
    put_text(6, 4, hexstr4(x), 0);
    put_text(6, 5, hexstr4(y), 0);
    put_text(15, 4, hexstr2(a), 0);
    put_text(15, 5, hexstr2(b), 0);
    put_text(15, 2, binstr(cc), 0);
}

// The rows start two rows below S's own row, so S's byte is in the third row.
void mc6809_X::show_stack_memory() {
    uint16_t start = static_cast<uint16_t>((s & 0xFFF8) - 2 * bytes_per_row);
    for (int r = 0; r < memory_rows; r++) {
        uint16_t address = static_cast<uint16_t>(start + bytes_per_row * r);
        put_text(0, memory_first_row + r, hexstr4(address), 0);
        line[0] = '\0';
        for (int i = 0; i < bytes_per_row; i++) {
            strcat(line, hexstr2(memory[static_cast<uint16_t>(address + i)]));
            strcat(line, " ");
        }
        for (int i = 0; i < bytes_per_row; i++)
            strcat(line, charstr(memory[static_cast<uint16_t>(address + i)]));
        put_text(hex_column, memory_first_row + r, line, 0);
    }
    int offset = static_cast<uint16_t>(s - start);
    int k = offset % bytes_per_row;
    int q = offset / bytes_per_row;
    put_text(k * 3 + hex_column, q + memory_first_row, hexstr2(memory[s]), 1);
    put_text(k + char_column, q + memory_first_row, charstr(memory[s]), 1);
}
