// The status display's view and the board's memory map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/mc6809_x.h"
#include "board/sys.h"
#include "tests/board/child_stdio.h"

namespace {

struct Item {
    int column;
    int row;
    std::string text;
    int highlight;
    bool operator==(const Item&) const = default;
    friend void PrintTo(const Item& i, std::ostream* os) {
        *os << "(" << i.column << "," << i.row << ",\"" << i.text << "\"," << i.highlight << ")";
    }
};

// A renderer that keeps what the view asks to show.
class recording_display final : public mc6809_X {
public:
    std::vector<Item> items;
    void put_text(int column, int row, const char* text, int highlight) override {
        items.push_back({column, row, text, highlight});
    }
};

// Eight register items, six address items, six memory lines, two highlights.
constexpr size_t register_items = 8;
constexpr size_t view_items = register_items + 6 + 6 + 2;

std::vector<Item> memory_addresses(const std::vector<Item>& items) {
    std::vector<Item> result;
    for (size_t r = 0; r < 6; r++)
        result.push_back(items[register_items + 2 * r]);
    return result;
}

Item memory_line(const std::vector<Item>& items, int r) {
    return items[register_items + 2 * static_cast<size_t>(r) + 1];
}

TEST(StatusDisplay, RegisterItems) {
    recording_display cpu;
    cpu.pc = 0xABCD;
    cpu.s = 0x1234;
    cpu.u = 0x0102;
    cpu.x = 0xBEEF;
    cpu.y = 0x0007;
    cpu.a = 0x3F;
    cpu.b = 0x00;
    cpu.cc = 0xD0;
    cpu.dp = 0x99; // not shown
    cpu.status();
    ASSERT_EQ(cpu.items.size(), view_items);
    std::vector<Item> registers(cpu.items.begin(), cpu.items.begin() + register_items);
    EXPECT_EQ(registers, (std::vector<Item>{{6, 0, "abcd", 0},
                                            {6, 1, "1234", 0},
                                            {6, 2, "0102", 0},
                                            {6, 4, "beef", 0},
                                            {6, 5, "0007", 0},
                                            {15, 4, "3f", 0},
                                            {15, 5, "00", 0},
                                            {15, 2, "11010000", 0}}));
}

TEST(StatusDisplay, MemoryAroundStack) {
    recording_display cpu;
    cpu.s = 0x1234;
    cpu.memory[0x1234] = 0x41;
    cpu.memory[0x1235] = 0x0A;
    cpu.memory[0x1220] = 0x7E; // first byte shown
    cpu.memory[0x124F] = 0xE1; // last byte shown; bit 7 is dropped for the character
    cpu.memory[0x121F] = 0x55; // just outside
    cpu.memory[0x1250] = 0x55;
    cpu.status();
    ASSERT_EQ(cpu.items.size(), view_items);
    EXPECT_EQ(memory_addresses(cpu.items), (std::vector<Item>{{0, 7, "1220", 0},
                                                              {0, 8, "1228", 0},
                                                              {0, 9, "1230", 0},
                                                              {0, 10, "1238", 0},
                                                              {0, 11, "1240", 0},
                                                              {0, 12, "1248", 0}}));
    EXPECT_EQ(memory_line(cpu.items, 0), (Item{6, 7, "7e 00 00 00 00 00 00 00 ~.......", 0}));
    EXPECT_EQ(memory_line(cpu.items, 2), (Item{6, 9, "00 00 00 00 41 0a 00 00 ....A...", 0}));
    EXPECT_EQ(memory_line(cpu.items, 5), (Item{6, 12, "00 00 00 00 00 00 00 e1 .......a", 0}));
    EXPECT_EQ(cpu.items[view_items - 2], (Item{18, 9, "41", 1}));
    EXPECT_EQ(cpu.items[view_items - 1], (Item{34, 9, "A", 1}));
}

TEST(StatusDisplay, MemoryRowsWrapBelowZero) {
    recording_display cpu;
    cpu.s = 0x0008;
    cpu.memory[0xFFFF] = 0x31;
    cpu.memory[0x0000] = 0xC1;
    cpu.memory[0x0008] = 0x20;
    cpu.status();
    ASSERT_EQ(cpu.items.size(), view_items);
    EXPECT_EQ(memory_addresses(cpu.items), (std::vector<Item>{{0, 7, "fff8", 0},
                                                              {0, 8, "0000", 0},
                                                              {0, 9, "0008", 0},
                                                              {0, 10, "0010", 0},
                                                              {0, 11, "0018", 0},
                                                              {0, 12, "0020", 0}}));
    EXPECT_EQ(memory_line(cpu.items, 0), (Item{6, 7, "00 00 00 00 00 00 00 31 .......1", 0}));
    EXPECT_EQ(memory_line(cpu.items, 1), (Item{6, 8, "c1 00 00 00 00 00 00 00 A.......", 0}));
    EXPECT_EQ(cpu.items[view_items - 2], (Item{6, 9, "20", 1}));
    EXPECT_EQ(cpu.items[view_items - 1], (Item{30, 9, " ", 1}));
}

TEST(StatusDisplay, HighlightAtLastByteOfRow) {
    recording_display cpu;
    cpu.s = 0xFFFF;
    cpu.memory[0xFFFF] = 0x7F;
    cpu.status();
    ASSERT_EQ(cpu.items.size(), view_items);
    EXPECT_EQ(cpu.items[register_items].text, "ffe8");
    EXPECT_EQ(cpu.items[register_items + 10].text, "0010"); // rows wrap above $FFFF
    EXPECT_EQ(cpu.items[view_items - 2], (Item{27, 9, "7f", 1}));
    EXPECT_EQ(cpu.items[view_items - 1], (Item{37, 9, ".", 1}));
}

// The view reads the image by index: with S at the port and a key waiting,
// showing the status neither polls the host nor changes anything.
TEST(StatusDisplay, ChangesNothing) {
    ChildRun run = run_with_stdio("k", InputEnd::Open, [](std::vector<int>& seen) {
        sys board(0xC000);
        board.s = 0xC001;
        board.pc = 0x4321;
        board.d = 0x5678;
        board.cc = 0xD0;
        for (int i = 0; i < 0x10000; i++)
            board.memory[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> image(board.memory, board.memory + 0x10000);
        board.status();
        seen = {board.s,
                board.pc,
                board.d,
                board.cc,
                board.serial.sr,
                board.serial.rdr,
                std::equal(image.begin(), image.end(), board.memory)};
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.observations, (std::vector<int>{0xC001, 0x4321, 0x5678, 0xD0, 0x02, 0, 1}));
}

struct Window {
    const char* name;
    uint16_t io_base;
    uint16_t other_window; // the other build's window: plain RAM here
    friend void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }
};

class BoardWindow : public testing::TestWithParam<Window> {};

// Addresses around the window, the other build's window and the vectors
// are RAM: written and read back without reaching the port or polling it
// (a key is waiting, so a poll would set RDRF in the port's status).
TEST_P(BoardWindow, EverythingElseIsRam) {
    const Window w = GetParam();
    ChildRun run = run_with_stdio("k", InputEnd::Open, [&](std::vector<int>& seen) {
        sys board(w.io_base);
        const uint16_t ram[] = {static_cast<uint16_t>(w.io_base - 1),
                                static_cast<uint16_t>(w.io_base + 2),
                                w.other_window,
                                static_cast<uint16_t>(w.other_window + 1),
                                0xFFFE,
                                0xFFFF};
        for (uint16_t address : ram) {
            board.write(address, static_cast<uint8_t>(address ^ 0x5A));
            seen.push_back(board.read(address) == static_cast<uint8_t>(address ^ 0x5A));
            seen.push_back(board.memory[address] == static_cast<uint8_t>(address ^ 0x5A));
        }
        seen.push_back(board.serial.sr);
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.observations, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x02}));
}

// Writes in the window reach the port and leave the image behind it alone.
TEST_P(BoardWindow, WindowIsThePort) {
    const Window w = GetParam();
    ChildRun run = run_with_stdio("k", InputEnd::Open, [&](std::vector<int>& seen) {
        sys board(w.io_base);
        board.write(w.io_base, 0x95);
        board.write(w.io_base + 1, 'A');
        seen = {board.serial.cr,       board.memory[w.io_base],   board.memory[w.io_base + 1],
                board.read(w.io_base), board.read(w.io_base + 1), board.read(w.io_base)};
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "A");
    EXPECT_EQ(run.observations, (std::vector<int>{0x95, 0, 0, 0x83, 'k', 0x02}));
}

// Words are routed one byte at a time, high byte first.
TEST_P(BoardWindow, WordAccessesSplitAtTheWindow) {
    const Window w = GetParam();
    ChildRun run = run_with_stdio("k", InputEnd::Open, [&](std::vector<int>& seen) {
        sys board(w.io_base);
        // The status byte is read first and polls; the data byte then takes
        // the same key in the same access.
        seen.push_back(board.read_word(w.io_base));
        seen.push_back(board.read(w.io_base));
        // High byte to RAM below the window, low byte to the control register.
        board.write_word(static_cast<uint16_t>(w.io_base - 1), 0x1295);
        seen.push_back(board.memory[w.io_base - 1]);
        seen.push_back(board.serial.cr);
        // Control first (a master reset), then the low byte goes out.
        board.write_word(w.io_base, 0x0341);
        seen.push_back(board.serial.cr);
        seen.push_back(board.serial.sr);
    });
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "A");
    EXPECT_EQ(run.observations, (std::vector<int>{0x0300 | 'k', 0x02, 0x12, 0x95, 0x00, 0x02}));
}

INSTANTIATE_TEST_SUITE_P(Builds, BoardWindow,
                         testing::Values(Window{"Tavo", 0xC000, 0xFF40},
                                         Window{"TavoSrec", 0xFF40, 0xC000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
