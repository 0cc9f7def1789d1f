/*
 * Checks the byte order of word access, instruction fetch, the report of an invalid instruction,
 * and the run and step loops. The test machine logs bus reads, writes and served attention in one
 * list, with addresses and bytes in decimal. Going through memory directly leaves no entry, so
 * tests can set up and inspect bytes without disturbing the log.
 */
#include <gtest/gtest.h>

#include "tests/frame/test_machine.h"

TEST(WordAccess, MotorolaReadsHighByteFirstAndWrapsAtTop) {
    MotorolaMachine m;
    m.memory[0xFFFF] = 0x12;
    m.memory[0x0000] = 0x34;
    EXPECT_EQ(m.read_word(0xFFFF), 0x1234);
    // The second address is 65535 + 1 cut to 16 bits, which is 0.
    EXPECT_EQ(m.log, (std::vector<std::string>{"r65535", "r0"}));
}

TEST(WordAccess, MotorolaWritesHighByteFirstAndWrapsAtTop) {
    MotorolaMachine m;
    m.write_word(0xFFFF, 0x1234);
    EXPECT_EQ(m.memory[0xFFFF], 0x12);
    EXPECT_EQ(m.memory[0x0000], 0x34);
    EXPECT_EQ(m.log, (std::vector<std::string>{"w65535=18", "w0=52"}));
}

TEST(WordAccess, IntelReadsAndWritesLowByteFirst) {
    IntelMachine m;
    m.memory[0x1000] = 0x34;
    m.memory[0x1001] = 0x12;
    EXPECT_EQ(m.read_word(0x1000), 0x1234);
    // Drops the two entries of the read above, so that the log below holds the writes alone.
    m.log.clear();
    m.write_word(0x2000, 0xABCD);
    EXPECT_EQ(m.memory[0x2000], 0xCD);
    EXPECT_EQ(m.memory[0x2001], 0xAB);
    EXPECT_EQ(m.log, (std::vector<std::string>{"w8192=205", "w8193=171"}));
}

TEST(Fetch, WrapsProgramCounter) {
    MotorolaMachine m;
    m.memory[0xFFFF] = 0x5A;
    m.pc = 0xFFFF;
    EXPECT_EQ(m.fetch(), 0x5A);
    EXPECT_EQ(m.pc, 0x0000);

    m.memory[0xFFFE] = 0x01;
    m.memory[0xFFFF] = 0x02;
    // Both bytes lie below the top; it is pc that wraps, from $FFFE + 2 to $0000.
    m.pc = 0xFFFE;
    EXPECT_EQ(m.fetch_word(), 0x0102);
    EXPECT_EQ(m.pc, 0x0000);
}

TEST(Invalid, ReportsExactTextAndHalts) {
    MotorolaMachine m;
    m.pc = 0x1234;
    m.ir = 0x10AB;
    testing::internal::CaptureStderr();
    m.invalid("transfer register");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\r\ninvalid transfer register : pc = [1234], ir = [10ab]\r\n");
    EXPECT_EQ(m.halted, 1);
}

TEST(Invalid, NullTextPrintsEmptyString) {
    MotorolaMachine m;
    testing::internal::CaptureStderr();
    m.invalid(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\r\ninvalid  : pc = [0000], ir = [0000]\r\n");
    EXPECT_EQ(m.halted, 1);
}

TEST(Run, ClearsHaltExecutesUntilInvalidThenShowsStatusOnce) {
    MotorolaMachine m;
    // A machine that has halted must be able to run again; without the clearing no instruction
    // would execute.
    m.halted = 1;
    m.on_execute = [](MotorolaMachine& machine) {
        if (machine.executes == 3) {
            EXPECT_EQ(machine.statuses, 0);
            // Keeps the expected report out of the test's output.
            testing::internal::CaptureStderr();
            machine.invalid("stop");
            testing::internal::GetCapturedStderr();
        }
    };
    m.run();
    EXPECT_EQ(m.executes, 3);
    EXPECT_EQ(m.statuses, 1);
}

// attention set during an instruction is served once, right after it, and
// the run goes on; halted set directly (as a signal handler would) ends it.
TEST(Run, ServesAttentionAtTheNextBoundaryThenGoesOn) {
    MotorolaMachine m;
    m.on_execute = [](MotorolaMachine& machine) {
        if (machine.executes == 2 || machine.executes == 4) machine.attention = 1;
        if (machine.executes == 5) machine.halted = 1;
    };
    m.run();
    // The test machine's attend() leaves the flag alone, so run() has to clear it, or "attend
    // after 3" would appear too.
    EXPECT_EQ(m.log, (std::vector<std::string>{"attend after 2", "attend after 4"}));
    EXPECT_EQ(m.executes, 5);
    EXPECT_EQ(m.attention, 0);
    EXPECT_EQ(m.statuses, 1);
}

TEST(Step, ExecutesOnceEvenWhenHalted) {
    MotorolaMachine m;
    m.halted = 1;
    m.step();
    EXPECT_EQ(m.executes, 1);
    EXPECT_EQ(m.statuses, 1);
    // Unlike run(), step() does not clear the flag.
    EXPECT_EQ(m.halted, 1);
}
