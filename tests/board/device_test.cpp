// The host console and the serial port's register model, with standard
// input a pipe (see child_stdio.h).
#include <gtest/gtest.h>

#include "board/acia.h"
#include "board/console.h"
#include "tests/board/child_stdio.h"

namespace {

constexpr uint16_t status_address = 0xC000;
constexpr uint16_t data_address = 0xC001;

using Seen = std::vector<int>;

// The program's instruction count as the console sees it: reads far apart
// (a program at work between them) or close together (one that only waits).
uint64_t program_clock = 0;
uint64_t at_work() {
    return program_clock += 1000;
}
uint64_t waiting() {
    return program_clock += 3; // LDA status; BITA; BEQ back
}
uint8_t read_at_work(acia& port, uint16_t address) {
    return port.read(address, at_work());
}

TEST(Console, NothingWaitingPollsZero) {
    ChildRun run = run_with_stdio("", InputEnd::Open, [](Seen& seen) {
        console host;
        seen = {host.poll(at_work()), host.poll(at_work())};
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{0, 0}));
}

// Unbuffered input: each character select reports is exactly the next one
// getc returns, and none is swallowed into a stdio buffer.
TEST(Console, ReadsWaitingCharactersOneByOne) {
    ChildRun run = run_with_stdio("ab\n", InputEnd::Open, [](Seen& seen) {
        console host;
        for (int i = 0; i < 3; i++) {
            seen.push_back(host.poll(at_work()) != 0);
            seen.push_back(host.getch());
        }
        seen.push_back(host.poll(at_work()));
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{1, 'a', 1, 'b', 1, '\n', 0}));
}

TEST(Console, EndOfInputReadsEndlessFF) {
    ChildRun run = run_with_stdio("", InputEnd::Closed, [](Seen& seen) {
        console host;
        for (int i = 0; i < 3; i++) {
            seen.push_back(host.poll(at_work()) != 0);
            seen.push_back(host.getch());
        }
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{1, 0xFF, 1, 0xFF, 1, 0xFF}));
}

// Output is buffered: the child ends with _exit, which flushes no stdio
// buffer, so only what the console flushed arrives. The console here is
// never destroyed.
TEST(Console, WritesWhatItFlushed) {
    ChildRun run = run_with_stdio("", InputEnd::Open, [](Seen& seen) {
        console* host = new console;
        seen.push_back(host->putch('o'));
        host->putch('k');
        host->flush();
        host->putch('x');
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "ok");
    EXPECT_EQ(run.observations, (Seen{'o'}));
}

TEST(Console, DestructionFlushes) {
    ChildRun run = run_with_stdio("", InputEnd::Open, [](Seen&) {
        console host;
        host.putch('k');
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "k");
}

// A program that only waits (status reads one right after the other, with
// nothing waiting) is put to sleep, and what it wrote went out before.
TEST(Console, WaitingFlushesOutputFirst) {
    ChildRun run = run_with_stdio("", InputEnd::Open, [](Seen& seen) {
        console* host = new console;
        host->putch('w');
        int found = 0;
        for (int i = 0; i < 1'000'000 && host->waits == 0; i++)
            found += host->poll(waiting());
        seen = {found, host->waits > 0};
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "w");
    EXPECT_EQ(run.observations, (Seen{0, 1}));
}

// A program that works between its status reads is never put to sleep.
TEST(Console, WorkBetweenReadsIsNeverSlowed) {
    ChildRun run = run_with_stdio("", InputEnd::Open, [](Seen& seen) {
        console host;
        for (int i = 0; i < 20'000; i++)
            host.poll(program_clock += console::wait_loop_instructions + 1);
        seen = {static_cast<int>(host.waits)};
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{0}));
}

// Polls until a byte is reported, at most limit times, each poll after
// gap instructions; the byte, or -1 if none came.
int poll_for_byte(console& host, uint64_t gap, int limit) {
    for (int i = 0; i < limit; i++)
        if (host.poll(program_clock += gap)) return host.getch();
    return -1;
}

// The byte after a line end (CR or LF) that came in with it waits while
// the program works between status reads, and comes once it waits; bytes
// within a line come at once. Unpaced, every byte comes at once.
TEST(Console, PacedInputHoldsTheByteAfterALineEndUntilTheProgramWaits) {
    for (bool paced : {true, false}) {
        ChildRun run = run_with_stdio("a\rb\nc", InputEnd::Open, [paced](Seen& seen) {
            console host;
            host.paced = paced;
            while (seen.size() < 10 && (seen.empty() || seen.back() != 'c')) {
                // A BREAK check between statements, ~100 instructions apart.
                seen.push_back(poll_for_byte(host, 100, 50));
                if (seen.back() < 0) seen.push_back(poll_for_byte(host, 3, 1000));
            }
        });
        ASSERT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.observations, paced ? (Seen{'a', '\r', -1, 'b', '\n', -1, 'c'})
                                          : (Seen{'a', '\r', 'b', '\n', 'c'}))
            << paced;
    }
}

// With exit_at_eof the end of input is no byte waiting, and finished()
// holds once the program then waits; without it, endless $FF.
TEST(Console, ExitAtEofReportsNothingWaitingThenFinished) {
    ChildRun run = run_with_stdio("x", InputEnd::Closed, [](Seen& seen) {
        console host;
        host.exit_at_eof = true;
        seen.push_back(poll_for_byte(host, 1000, 100));
        seen.push_back(poll_for_byte(host, 1000, 100));
        seen.push_back(host.finished());
        seen.push_back(poll_for_byte(host, 3, console::release_reads + 1));
        seen.push_back(host.finished());
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{'x', -1, 0, -1, 1}));
}

TEST(Acia, NewPortIsMasterReset) {
    ChildRun run = run_with_stdio("", InputEnd::Open, [](Seen& seen) {
        acia port;
        seen = {port.cr, port.rdr, read_at_work(port, status_address)};
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{0x00, 0x00, 0x02}));
}

// Control writes: $95 is stored (bits 1 and 0 not both set); $03 resets
// control and status, dropping a received character's RDRF but keeping rdr.
TEST(Acia, ControlWritesAndMasterReset) {
    ChildRun run = run_with_stdio("k", InputEnd::Open, [](Seen& seen) {
        acia port;
        port.write(status_address, 0x95);
        seen.push_back(port.cr);
        seen.push_back(read_at_work(port, status_address));
        port.write(status_address, 0x03);
        seen.push_back(port.cr);
        seen.push_back(read_at_work(port, status_address));
        seen.push_back(port.rdr);
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{0x95, 0x83, 0x00, 0x02, 'k'}));
}

struct ReceiveCase {
    const char* name;
    uint8_t control;
    int status_with_key;
    friend void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }
};

class AciaReceive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(AciaReceive, StatusDataStatus) {
    const ReceiveCase& c = GetParam();
    ChildRun run = run_with_stdio("k", InputEnd::Open, [&](Seen& seen) {
        acia port;
        port.write(status_address, c.control);
        seen.push_back(read_at_work(port, status_address));
        seen.push_back(read_at_work(port, data_address));
        seen.push_back(read_at_work(port, status_address));
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{c.status_with_key, 'k', 0x02}));
}

INSTANTIATE_TEST_SUITE_P(ReceiveInterruptBit, AciaReceive,
                         testing::Values(ReceiveCase{"Enabled", 0x95, 0x83},
                                         ReceiveCase{"Disabled", 0x15, 0x03}),
                         [](const auto& info) { return std::string(info.param.name); });

// A transmitted byte reaches the host at once (the child's _exit flushes
// nothing); the write clears IRQ but leaves a received character pending.
TEST(Acia, TransmitClearsIrqOnly) {
    ChildRun run = run_with_stdio("k", InputEnd::Open, [](Seen& seen) {
        acia port;
        port.write(status_address, 0x95);
        seen.push_back(read_at_work(port, status_address));
        port.write(data_address, 0x41);
        seen.push_back(read_at_work(port, status_address));
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "A");
    EXPECT_EQ(run.observations, (Seen{0x83, 0x03}));
}

// While RDRF is set the host is not polled again: the second character
// waits and does not overwrite the first.
TEST(Acia, SecondCharacterWaitsInHost) {
    ChildRun run = run_with_stdio("ab", InputEnd::Open, [](Seen& seen) {
        acia port;
        seen.push_back(read_at_work(port, status_address));
        seen.push_back(read_at_work(port, status_address));
        seen.push_back(read_at_work(port, data_address));
        seen.push_back(read_at_work(port, data_address));
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{0x03, 0x03, 'a', 'b'}));
}

// A data read receives on its own; with nothing waiting it returns the
// previous character again.
TEST(Acia, DataReadWithNothingWaitingRepeatsLastCharacter) {
    ChildRun run = run_with_stdio("x", InputEnd::Open, [](Seen& seen) {
        acia port;
        seen.push_back(read_at_work(port, data_address));
        seen.push_back(read_at_work(port, data_address));
        seen.push_back(read_at_work(port, status_address));
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{'x', 'x', 0x02}));
}

TEST(Acia, EndOfInputReceivesEndlessFF) {
    ChildRun run = run_with_stdio("z", InputEnd::Closed, [](Seen& seen) {
        acia port;
        for (int i = 0; i < 3; i++) {
            seen.push_back(read_at_work(port, status_address));
            seen.push_back(read_at_work(port, data_address));
        }
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.observations, (Seen{0x03, 'z', 0x03, 0xFF, 0x03, 0xFF}));
}

// Only address bit 0 is decoded; the board passes full addresses.
TEST(Acia, DecodesAddressBitZeroOnly) {
    ChildRun run = run_with_stdio("q", InputEnd::Open, [](Seen& seen) {
        acia port;
        seen.push_back(read_at_work(port, 0xFF40));
        seen.push_back(read_at_work(port, 0xFF41));
        port.write(0xFF41, 'Z');
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "Z");
    EXPECT_EQ(run.observations, (Seen{0x03, 'q'}));
}

} // namespace
