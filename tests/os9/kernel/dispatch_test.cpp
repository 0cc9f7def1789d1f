// The service-call dispatcher: the road through SWI2, the carry convention
// and the codes the runner does not serve.
#include <cstdio>
#include <cstdlib>

#include "tests/os9/kernel/kernel_fixture.h"
#include "tests/os9/kernel/module_builder.h"

namespace {

using dispatch_test = kernel_test;

TEST_F(dispatch_test, SPriorThroughSwi2ChangesOnlyPcAndCarry) {
    put_bytes(0x1000, {0x10, 0x3F, 0x0D});
    machine->pc = 0x1000;
    machine->d = 0x1122;
    machine->x = 0x3344;
    machine->y = 0x5566;
    machine->u = 0x7788;
    machine->s = 0x99AA;
    machine->dp = 0xBB;
    machine->cc = 0xD5; // C set by an earlier instruction
    machine->execute();
    EXPECT_EQ(machine->pc, 0x1003);
    EXPECT_EQ(machine->cc, 0xD4);
    EXPECT_EQ(machine->d, 0x1122);
    EXPECT_EQ(machine->x, 0x3344);
    EXPECT_EQ(machine->y, 0x5566);
    EXPECT_EQ(machine->u, 0x7788);
    EXPECT_EQ(machine->s, 0x99AA);
    EXPECT_EQ(machine->dp, 0xBB);
}

TEST_F(dispatch_test, ASucceedingServiceClearsCarry) {
    machine->cc = mc6809::C;
    call(0x0C); // F$ID
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->a, 1);
}

TEST_F(dispatch_test, SetErrorSetsCarryAndBExceptForZero) {
    machine->cc = 0;
    machine->b = 0x42;
    EXPECT_EQ(machine->set_error(0), 0);
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->b, 0x42);
    EXPECT_EQ(machine->set_error(216), 216);
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 216);
}

os9* exiting_machine = nullptr;

TEST_F(dispatch_test, UnrecognisedCodesEndTheProgramWithStatusZero) {
    for (int code : {0x08, 0x0B, 0x0E, 0x12, 0x18, 0x7F, 0x80, 0x81, 0x91, 0xFF}) {
        child_result result = run_in_child(root.path(), [&] {
            exiting_machine = machine;
            atexit([] { fprintf(stderr, "pc=%04x", exiting_machine->pc); });
            call(static_cast<uint8_t>(code));
        });
        char message[64];
        snprintf(message, sizeof message, "Uncaught SWI2 call request %x\r\n", code);
        EXPECT_EQ(result.exit_status, 0) << code;
        EXPECT_EQ(result.output, message);
        EXPECT_EQ(result.errors, "pc=0702") << "the PC points at the code byte";
    }
}

TEST_F(dispatch_test, InterceptAndSetTimeAreAcceptedAndDoNothing) {
    for (uint8_t code : {0x09, 0x16}) {
        machine->x = 0x2000;
        put_bytes(0x2000, {24, 3, 5, 14, 7, 9});
        call(code);
        EXPECT_FALSE(carry());
        EXPECT_EQ(machine->pc, call_address + 3);
        EXPECT_EQ(machine->x, 0x2000);
    }
}

TEST_F(dispatch_test, ServicesTraceOnStandardErrorWhenTracing) {
    root.write_file("CMDS/lib", build_module({.name = "lib", .body = {0x39}}));
    machine->set_trace(1);
    child_result result = run_in_child(root.path(), [&] {
        call(0x09); // F$Icpt
        put_text(0x2000, "/d0/cmds\r");
        machine->x = 0x2000;
        call(0x10); // F$PrsNam
        put_text(0x2000, "  x");
        machine->x = 0x2000;
        call(0x10);
        machine->x = 0x2000;
        machine->y = 3;
        machine->u = 0x3000;
        machine->dp = 0x0A;
        put_bytes(0x3000, {0xFF, 0xFF, 0xFF});
        call(0x17); // F$CRC
        put_text(0x2000, "lib\r");
        machine->x = 0x2000;
        call(0x01); // F$Load
        put_text(0x2000, "/nosuchdevice/x\r");
        put_text(0x2100, "p q\r");
        machine->x = 0x2000;
        machine->u = 0x2100;
        call(0x05); // F$Chain, which fails and goes on
        machine->u = 0x2200;
        put_text(0x2200, std::string(300, 'p'));
        call(0x03); // F$Fork, refused for its parameters
    });
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "'os9::Set intercept trap\n"
                             "'os9::f_prsnam:d0\n"
                             "'os9::f_prsnam:(whitespace)\n"
                             "'os9::f_crc: X=2000 Y=0003 DP=0a\nU=3000 start=ffffff\n"
                             "'os9::f_load: a=11 /dd/CMDS/lib\n"
                             "'os9::f_chain: /nosuchdevice/x\r p q\r\n"
                             "No driver for /nosuchdevice/x\n"
                             "'os9::f_fork\n");
}

} // namespace
