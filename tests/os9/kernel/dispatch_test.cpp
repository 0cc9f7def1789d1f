// The service-call dispatcher: the road through SWI2, the carry convention,
// the codes the runner does not serve, and the call trace.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/os9/kernel/kernel_fixture.h"
#include "tests/os9/kernel/module_builder.h"

namespace {

using dispatch_test = kernel_test;

// Four digits, as the trace prints a register. The mask keeps the low 16 bits, so a user number of
// 100000 (0x186A0) gives "86a0".
std::string hex4(unsigned value) {
    char text[8];
    snprintf(text, sizeof text, "%04x", value & 0xFFFF);
    return text;
}

TEST_F(dispatch_test, SPriorThroughSwi2ChangesOnlyPcAndCarry) {
    // 0x10 0x3F is SWI2 and the byte behind it is the service code. The dispatcher has to step
    // over that byte too, so PC ends at 0x1000 + 3.
    put_bytes(0x1000, {0x10, 0x3F, 0x0D});
    machine->pc = 0x1000;
    // Every register gets a different value, so that one lost or mixed up with another would show.
    machine->d = 0x1122;
    machine->x = 0x3344;
    machine->y = 0x5566;
    machine->u = 0x7788;
    machine->s = 0x99AA;
    machine->dp = 0xBB;
    machine->cc = 0xD5; // C set by an earlier instruction
    machine->execute();
    EXPECT_EQ(machine->pc, 0x1003);
    // Only bit 0, the carry, is cleared: 0xD5 becomes 0xD4 and the other flags stay.
    EXPECT_EQ(machine->cc, 0xD4);
    EXPECT_EQ(machine->d, 0x1122);
    EXPECT_EQ(machine->x, 0x3344);
    EXPECT_EQ(machine->y, 0x5566);
    EXPECT_EQ(machine->u, 0x7788);
    EXPECT_EQ(machine->s, 0x99AA);
    EXPECT_EQ(machine->dp, 0xBB);
}

TEST_F(dispatch_test, ASucceedingServiceClearsCarry) {
    // Set beforehand, so that the clear carry below must be the work of the call.
    machine->cc = mc6809::C;
    call(0x0C); // F$ID
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->a, 1);
}

TEST_F(dispatch_test, SetErrorSetsCarryAndBExceptForZero) {
    machine->cc = 0;
    machine->b = 0x42;
    // Zero means success. B is left alone then, because a service may have put a result in it.
    EXPECT_EQ(machine->set_error(0), 0);
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->b, 0x42);
    EXPECT_EQ(machine->set_error(216), 216);
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 216);
}

TEST_F(dispatch_test, UnknownCodesReturnUnknownServiceAndAreReportedOncePerCode) {
    child_result result = run_to_exit([&] {
        // 0x0B comes twice: there are seven lines of output but six reports.
        for (int code : {0x0B, 0x12, 0x18, 0x7F, 0x91, 0xFF, 0x0B}) {
            // Cleared each time, so that C=1 in the output belongs to this call and not to the one
            // before.
            machine->cc = 0;
            machine->x = 0x1234;
            call(static_cast<uint8_t>(code));
            printf("%02x: C=%d B=%d PC=%04x X=%04x\n", code, machine->cc & mc6809::C, machine->b,
                   machine->pc, machine->x);
        }
    });
    // 100 is the status when the steps run to their end; a program that ended itself would give
    // its own, as F$Exit does below.
    EXPECT_EQ(result.exit_status, 100) << "the program goes on";
    EXPECT_EQ(result.output, "0b: C=1 B=208 PC=0703 X=1234\n"
                             "12: C=1 B=208 PC=0703 X=1234\n"
                             "18: C=1 B=208 PC=0703 X=1234\n"
                             "7f: C=1 B=208 PC=0703 X=1234\n"
                             "91: C=1 B=208 PC=0703 X=1234\n"
                             "ff: C=1 B=208 PC=0703 X=1234\n"
                             "0b: C=1 B=208 PC=0703 X=1234\n");
    EXPECT_EQ(result.errors, "os9run: service $0b (F$SSpd) not provided\n"
                             "os9run: service $12 (F$SchBit) not provided\n"
                             "os9run: service $18 (F$GPrDsc) not provided\n"
                             "os9run: service $7f not provided\n"
                             "os9run: service $91 not provided\n"
                             "os9run: service $ff not provided\n");
}

TEST_F(dispatch_test, SetTimeIsAcceptedAndDoesNothing) {
    machine->x = 0x2000;
    put_bytes(0x2000, {24, 3, 5, 14, 7, 9});
    call(0x16);
    EXPECT_FALSE(carry());
    // Past the two bytes of SWI2 and the service code, as for any other call.
    EXPECT_EQ(machine->pc, call_address + 3);
    EXPECT_EQ(machine->x, 0x2000);
}

TEST_F(dispatch_test, TheCallTraceShowsEachCallsRegistersAndResult) {
    // 0x39 is RTS, the smallest body a module can do with.
    root.write_bytes("CMDS/lib", build_module({.name = "lib", .body = {0x39}}));
    machine->trace_calls = true;
    child_result result = run_to_exit([&] {
        put_text(0x2000, "lib\r");
        machine->a = 0;
        machine->x = 0x2000;
        // X ends at 0x2003, behind the three letters, and U and Y return the module and its entry,
        // 0x10 bytes further on.
        call(0x01); // F$Load
        put_text(0x2000, "nosuch\r");
        machine->x = 0x2000;
        // A is not loaded again, so the trace shows the 11 that F$Load returned there.
        call(0x00); // F$Link
        call(0x0C); // F$ID
        machine->a = 0x00;
        machine->b = 0x01;
        call(0x0D); // F$SPrior
        machine->x = 0x4321;
        call(0x0B); // F$SSpd, unknown
        machine->b = 7;
        call(0x06); // F$Exit
    });
    EXPECT_EQ(result.exit_status, 7);
    EXPECT_EQ(result.output, "");
    // A line is finished only when the service has returned, so the report about $0b comes before
    // the trace line of its own call. F$Exit does not return and shows the status instead.
    EXPECT_EQ(result.errors, "[1] F$Load(A=00 X=2000 \"lib\") -> A=11 B=81 X=2003 Y=f910 U=f900\n"
                             "[1] F$Link(A=11 X=2000 \"nosuch\") -> error 221 (Module Not Found)\n"
                             "[1] F$ID() -> A=01 Y=" +
                                 hex4(getuid()) +
                                 "\n"
                                 "[1] F$SPrior(A=00 B=01) -> ok\n"
                                 "os9run: service $0b (F$SSpd) not provided\n"
                                 "[1] F$SSpd(A=00) -> error 208 (Illegal Service Request)\n"
                                 "[1] F$Exit(B=07) -> ends with status 7\n"
                                 "ERROR #7 \n");
}

TEST_F(dispatch_test, ServiceDetailLinesAtTheDesignsTraceLevel) {
    root.write_bytes("CMDS/lib", build_module({.name = "lib", .body = {0x39}}));
    machine->set_trace(1);
    child_result result = run_to_exit([&] {
        put_text(0x2000, "/d0/cmds\r");
        machine->x = 0x2000;
        call(0x10); // F$PrsNam
        // No name starts after the spaces, so this one is traced as bad.
        put_text(0x2000, "  x");
        machine->x = 0x2000;
        call(0x10);
        machine->x = 0x2000;
        // The three bytes are the text just stored. U points to the running CRC, whose starting
        // value is part of the trace line.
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
        // The device does not exist, so the running program is kept and the calls after this one
        // can still be made.
        call(0x05); // F$Chain, which fails and goes on
        machine->u = 0x2200;
        // 300 characters with no CR among them. The call is refused, but its trace line has
        // already been printed.
        put_text(0x2200, std::string(300, 'p'));
        call(0x03); // F$Fork, refused for its parameters
    });
    EXPECT_EQ(result.output, "");
    // The driver message stands directly behind the line of the F$Chain that caused it.
    EXPECT_EQ(result.errors, "'os9::f_prsnam:d0\n"
                             "'os9::f_prsnam:(bad name)\n"
                             "'os9::f_crc: X=2000 Y=0003 DP=0a\nU=3000 start=ffffff\n"
                             "'os9::f_load: a=11 /dd/CMDS/lib\n"
                             "'os9::f_chain: /nosuchdevice/x\r p q\r\n"
                             "No driver for /nosuchdevice/x\n"
                             "'os9::f_fork\n");
}

} // namespace
