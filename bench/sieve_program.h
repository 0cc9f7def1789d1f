// A CPU-bound 6809 program: the classic byte sieve (8191 flags at
// $2000-$3FFE, primes 2i + 3), repeated as often as the word at $0002 says.
// It leaves the count of primes, 1899, in U and stops on TFR A,X, which the
// processor reports as invalid. Loops of indexed stores, tests and clears,
// 16-bit compares, LEA and branches: the mix of ordinary compiled code.
#pragma once

#include <cstdint>

namespace sieve {

constexpr uint16_t origin = 0x1000;
constexpr uint16_t repetitions_address = 0x0002; // big-endian word, direct page 0
constexpr uint16_t stop_address = 0x104B;        // PC after the stopping TFR
constexpr uint16_t primes = 1899;

constexpr uint8_t program[] = {
    0x10, 0xCE, 0x0F, 0x00, // 1000       LDS  #$0F00
    0x4F,                   // 1004       CLRA
    0x1F, 0x8B,             // 1005       TFR  A,DP
    0x8E, 0x20, 0x00,       // 1007 outer LDX  #$2000
    0x86, 0x01,             // 100A       LDA  #1
    0xA7, 0x80,             // 100C fill  STA  ,X+
    0x8C, 0x3F, 0xFF,       // 100E       CMPX #$3FFF
    0x26, 0xF9,             // 1011       BNE  fill
    0xCE, 0x00, 0x00,       // 1013       LDU  #0
    0x8E, 0x20, 0x00,       // 1016       LDX  #$2000
    0x6D, 0x84,             // 1019 loop  TST  ,X
    0x27, 0x1C,             // 101B       BEQ  next
    0x1F, 0x10,             // 101D       TFR  X,D
    0x83, 0x20, 0x00,       // 101F       SUBD #$2000
    0x58,                   // 1022       ASLB
    0x49,                   // 1023       ROLA
    0xC3, 0x00, 0x03,       // 1024       ADDD #3           D = prime
    0x1F, 0x12,             // 1027       TFR  X,Y
    0x31, 0xAB,             // 1029       LEAY D,Y
    0x20, 0x04,             // 102B       BRA  check
    0x6F, 0xA4,             // 102D mark  CLR  ,Y
    0x31, 0xAB,             // 102F       LEAY D,Y
    0x10, 0x8C, 0x3F, 0xFF, // 1031 check CMPY #$3FFF
    0x25, 0xF6,             // 1035       BLO  mark
    0x33, 0x41,             // 1037       LEAU 1,U
    0x30, 0x01,             // 1039 next  LEAX 1,X
    0x8C, 0x3F, 0xFF,       // 103B       CMPX #$3FFF
    0x26, 0xD9,             // 103E       BNE  loop
    0xDC, 0x02,             // 1040       LDD  <$02
    0x83, 0x00, 0x01,       // 1042       SUBD #1
    0xDD, 0x02,             // 1045       STD  <$02
    0x26, 0xBE,             // 1047       BNE  outer
    0x1F, 0x81,             // 1049       TFR  A,X          stops the run
};

// Lays the program and its repetition count into a machine's image.
inline void load(uint8_t* memory, uint16_t repetitions) {
    for (unsigned i = 0; i < sizeof program; i++)
        memory[origin + i] = program[i];
    memory[repetitions_address] = static_cast<uint8_t>(repetitions >> 8);
    memory[repetitions_address + 1] = static_cast<uint8_t>(repetitions);
}

} // namespace sieve
