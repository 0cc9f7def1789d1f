// Signals inside one process: an intercept routine entered as the hardware
// enters an interrupt routine, and the routines F$SSWI gives SWI and SWI3.
#include "tests/os9/kernel/kernel_fixture.h"

namespace {

using signals_test = kernel_test;

constexpr uint16_t routine = 0x3000;
constexpr uint16_t data = 0x4400;

TEST_F(signals_test, ASignalToItselfRunsTheInterceptRoutineAtTheNextBoundary) {
    machine->x = routine;
    machine->u = data;
    call(0x09); // F$Icpt
    machine->a = 1;
    machine->b = 6;
    machine->x = 0x1234;
    machine->y = 0x5678;
    machine->u = 0x9ABC;
    machine->s = 0x8000;
    machine->dp = 0x44;
    machine->cc = 0;
    call(0x08); // F$Send to itself
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->pc, call_address + 3) << "nothing happens inside the call";
    ASSERT_TRUE(machine->attention);
    machine->attention = 0;
    machine->attend();
    EXPECT_EQ(machine->pc, routine);
    EXPECT_EQ(machine->u, data);
    EXPECT_EQ(machine->b, 6);
    EXPECT_EQ(machine->s, 0x8000 - 12);
    // CC (E set), A, B, DP, X, Y, U, PC: as an interrupt stacks them.
    EXPECT_EQ(bytes_at(machine->s, 12), (std::vector<uint8_t>{0x80, 0x01, 0x06, 0x44, 0x12, 0x34,
                                                              0x56, 0x78, 0x9A, 0xBC, 0x07, 0x03}));
    machine->attend();
    EXPECT_EQ(machine->pc, routine) << "one signal, one entry";
}

TEST_F(signals_test, WakeUnknownIdsAndSwiRoutines) {
    machine->a = 1;
    machine->b = 1; // S$Wake
    call(0x08);
    EXPECT_FALSE(carry());
    EXPECT_FALSE(machine->attention);
    machine->a = 9; // no child of this process
    machine->b = 4;
    call(0x08);
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 224);

    put_bytes(0xFFFA, {0x55, 0x00});
    machine->s = 0x8000;
    machine->on_swi();
    EXPECT_EQ(machine->pc, 0x5500) << "without a routine, the vector";
    machine->a = 1;
    machine->x = routine;
    call(0x0E); // F$SSWI
    EXPECT_FALSE(carry());
    machine->on_swi();
    EXPECT_EQ(machine->pc, routine);
}

} // namespace
