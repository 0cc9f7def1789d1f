// One instruction of 6809 machine code as assembler text, driven by the
// opcode map, for traces and debugging views. It reads the memory image
// directly, so showing code never touches a device.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the instruction at address as text ("LDA #$12", "STA <$40",
// "LDX [$10,Y]", "PSHS A,B,X", "BNE $1013") into text, truncated to size
// bytes with its NUL, and returns the instruction's length in bytes.
// Addresses wrap at 64 KiB. An undefined code is shown as the bytes the
// processor skips over it ("FCB $01", "FCB $10,$20"); a bad indexed
// postbyte as "?" with the byte ("LDA ?$87").
int disassemble(const uint8_t* memory, uint16_t address, char* text, size_t size);
