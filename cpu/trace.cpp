// The instruction trace: one fixed-width line per executed instruction, so
// that two runs can be compared with diff. The bytes and the disassembly
// come from the memory image before the instruction runs (never through a
// device), the registers from after it.
#include "cpu/trace.h"

#include "cpu/disassembler.h"
#include "cpu/mc6809.h"

int trace_code(const uint8_t* memory, uint16_t address, char* line, size_t size, const char* text) {
    char disassembly[40];
    int length = disassemble(memory, address, disassembly, sizeof disassembly);
    char bytes[3 * 5 + 1] = ""; // at most five bytes: prefix, opcode, postbyte, offset
    for (int i = 0; i < length && i < 5; i++)
        snprintf(bytes + 3 * i, sizeof bytes - 3 * i, "%02x ",
                 memory[static_cast<uint16_t>(address + i)]);
    bytes[3 * (length < 5 ? length : 5) - 1] = '\0';
    snprintf(line, size, "%04x| %-14s %-23s", address, bytes, text ? text : disassembly);
    return length;
}

void trace_registers(const mc6809& machine, char* line, size_t size) {
    snprintf(line, size, "cc=%02x a=%02x b=%02x dp=%02x x=%04x y=%04x u=%04x s=%04x",
             machine.condition_codes(), machine.a, machine.b, machine.dp, machine.x, machine.y,
             machine.u, machine.s);
}

void mc6809::run_traced() {
    while (!boundary_pending()) {
        char code[80];
        char registers[80];
        trace_code(memory, pc, code, sizeof code);
        mc6809::execute();
        trace_registers(*this, registers, sizeof registers);
        fprintf(trace_stream, "%s %s\n", code, registers);
    }
}
