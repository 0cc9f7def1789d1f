// The two halves of a trace line, for the trace itself and for anything
// else that shows instructions the same way (the debugger): the address,
// bytes and text of an instruction, read from the image before it runs,
// and the registers, as they are after it.
#pragma once

#include <cstddef>
#include <cstdint>

class mc6809;

// "1000| 86 41          LDA #$41               ": the text is the
// disassembly, or text where one is given. Returns the instruction's length.
int trace_code(const uint8_t* memory, uint16_t address, char* line, size_t size,
               const char* text = nullptr);
// "cc=50 a=41 b=00 dp=00 x=0000 y=0000 u=0000 s=7f00"
void trace_registers(const mc6809& machine, char* line, size_t size);
