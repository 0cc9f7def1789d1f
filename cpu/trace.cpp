// The instruction trace: one fixed-width line per executed instruction, so
// that two runs can be compared with diff. The bytes and the disassembly
// come from the memory image before the instruction runs (never through a
// device), the registers from after it.
#include "cpu/disassembler.h"
#include "cpu/mc6809.h"

void mc6809::run_traced() {
    while (!boundary_pending()) {
        uint16_t address = pc;
        char text[40];
        int length = disassemble(memory, address, text, sizeof text);
        char bytes[3 * 5 + 1] = ""; // at most five bytes: prefix, opcode, postbyte, offset
        for (int i = 0; i < length && i < 5; i++)
            snprintf(bytes + 3 * i, sizeof bytes - 3 * i, "%02x ",
                     memory[static_cast<uint16_t>(address + i)]);
        bytes[3 * length - 1] = '\0';
        mc6809::execute();
        fprintf(trace_stream,
                "%04x| %-14s %-23s cc=%02x a=%02x b=%02x dp=%02x x=%04x y=%04x u=%04x s=%04x\n",
                address, bytes, text, cc, a, b, dp, x, y, u, s);
    }
}
