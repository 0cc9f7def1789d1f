// The machine as constructed, and the free-page bitmap.
#include "tests/os9/kernel/kernel_fixture.h"

namespace {

using memory_test = kernel_test;

// The 6809 stores words with the high byte first, so the bytes $02 $20 read as $0220.
uint16_t word_at(const os9& m, uint16_t address) {
    return static_cast<uint16_t>(m.memory[address] << 8 | m.memory[address + 1]);
}

TEST_F(memory_test, ConstructionLaysOutTheSystemMemory) {
    EXPECT_EQ(word_at(*machine, 0x0020), 0x0200);
    EXPECT_EQ(word_at(*machine, 0x0022), 0x0220);
    EXPECT_EQ(word_at(*machine, 0x0024), 0xFA00);
    EXPECT_EQ(word_at(*machine, 0x0026), 0x0300);
    EXPECT_EQ(word_at(*machine, 0x0028), 0x0400);

    // Pages $00-$07 and $FA-$FF in use, $08-$F9 free.
    EXPECT_EQ(machine->memory[0x0200], 0xFF);
    for (uint16_t address = 0x0201; address <= 0x021E; address++)
        EXPECT_EQ(machine->memory[address], 0x00) << std::hex << address;
    // Bit 7 stands for the lowest page of a byte. This one covers $F8 to $FF, so $3F leaves $F8
    // and $F9 free and marks $FA to $FF.
    EXPECT_EQ(machine->memory[0x021F], 0x3F);

    // The zero-filled image gives the process-descriptor table the top page.
    EXPECT_EQ(word_at(*machine, 0x0049), 0xFF00);
    EXPECT_EQ(machine->memory[0xFF00], 0xFF);
    EXPECT_EQ(machine->memory[0xFF40], 1);

    EXPECT_EQ(machine->x, 0x0200);
    // D and Y fit the free stretch of the bitmap: it starts at page $08 and has $FA - $08 = $F2
    // pages.
    EXPECT_EQ(machine->d, 8);
    EXPECT_EQ(machine->y, 0xF2);
    EXPECT_EQ(machine->trace_level, 0);
    for (int path = 3; path < 16; path++)
        EXPECT_EQ(machine->paths[path], nullptr);
    EXPECT_NE(machine->paths[2], nullptr);
    EXPECT_STREQ(machine->names.exec_dir, "/dd/CMDS");
}

// Sizes are rounded up to whole pages and blocks are stacked downwards. $0100 takes page $F9,
// $0101 needs two pages and takes $F7 and $F8, and $0001 takes $F6. Since each request builds on
// the one before, the order of the cases matters.
TEST_F(memory_test, SrqmemTakesTheTopOfTheHighestFreeStretch) {
    struct request {
        uint16_t bytes;
        uint16_t address;
        uint16_t rounded;
    };
    // One request after the other on the same machine.
    for (const request& r : {request{0x0100, 0xF900, 0x0100}, request{0x0101, 0xF700, 0x0200},
                             request{0x0001, 0xF600, 0x0100}}) {
        machine->d = r.bytes;
        machine->x = 0x1234;
        machine->y = 0x5678;
        machine->f_srqmem();
        EXPECT_FALSE(carry());
        EXPECT_EQ(machine->u, r.address);
        EXPECT_EQ(machine->d, r.rounded);
        EXPECT_EQ(machine->x, 0x1234);
        EXPECT_EQ(machine->y, 0x5678);
    }
    // $F600-$F9FF now in use: bits of pages $F6-$F9.
    EXPECT_EQ(machine->memory[0x021E], 0x03);
    // This byte was $3F, and its two free pages $F8 and $F9 are now taken. The other two pages,
    // $F6 and $F7, are the low bits of the byte before.
    EXPECT_EQ(machine->memory[0x021F], 0xFF);
}

TEST_F(memory_test, SrqmemSkipsStretchesThatAreTooShort) {
    // Free only pages $20 and $40-$41: a two-page block fits only at $4000.
    for (uint16_t address = 0x0200; address < 0x0220; address++)
        machine->memory[address] = 0xFF;
    // Page $20 is number 32, so it is bit 7 of byte 4. Page $40 is number 64, so it and $41 are
    // the top two bits of byte 8.
    machine->memory[0x0204] = 0x7F; // page $20
    machine->memory[0x0208] = 0x3F; // pages $40, $41
    machine->d = 0x0200;
    machine->f_srqmem();
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->u, 0x4000);
    EXPECT_EQ(machine->memory[0x0208], 0xFF);
    EXPECT_EQ(machine->memory[0x0204], 0x7F);
}

TEST_F(memory_test, SrqmemFailsWithoutALongEnoughStretch) {
    for (uint16_t address = 0x0200; address < 0x0220; address++)
        machine->memory[address] = 0xFF;
    machine->memory[0x0204] = 0x7F; // one free page
    // $0200 needs one page more than is free. $FFFF rounds up to $10000, which does not fit in 16
    // bits and must fail instead of wrapping to a request for nothing.
    for (uint16_t bytes : {0x0200, 0xFFFF}) {
        // Cleared each time, so that the carry seen below comes from this request.
        machine->cc = 0;
        machine->u = 0x1234;
        machine->d = bytes;
        machine->f_srqmem();
        EXPECT_TRUE(carry());
        EXPECT_EQ(machine->b, 237);
        EXPECT_EQ(machine->u, 0x1234);
    }
}

TEST_F(memory_test, MarkPagesIncludesThePageOfTheLastAddress) {
    // The end is inclusive: $0900 is the first byte of page $09, so pages $08 and $09 are both
    // marked, giving $C0.
    machine->mark_pages(0x0800, 0x0900);
    EXPECT_EQ(machine->memory[0x0201], 0xC0);
    EXPECT_EQ(machine->memory[0x0202], 0x00);
    // Pages $1F and $20 lie on either side of a byte boundary: the last bit of byte 3 and the
    // first bit of byte 4.
    machine->mark_pages(0x1F00, 0x20FF);
    EXPECT_EQ(machine->memory[0x0203], 0x01);
    EXPECT_EQ(machine->memory[0x0204], 0x80);
}

TEST_F(memory_test, MarkPagesStopsAtTheEndOfTheBitmap) {
    machine->memory[0x0220] = 0x00;
    // $10000 would be page $100, whose bit lies in $0220, the first byte after the bitmap. That
    // byte is zeroed above so a stray mark would show.
    machine->mark_pages(0xF000, 0x10000);
    EXPECT_EQ(machine->memory[0x021E], 0xFF);
    EXPECT_EQ(machine->memory[0x0220], 0x00);
}

} // namespace
