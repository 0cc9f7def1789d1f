// The error texts and the F$PErr line.
#include <map>
#include <string>

#include "os9/io/fdes.h"
#include "tests/os9/kernel/kernel_fixture.h"

namespace {

// Every code with a text of its own; all others have the empty text.
// clang-format off
const std::map<int, std::string> expected_texts = {
    {10, "\xAD Unrecognized Symbol"},
    {11, "\xAD Excessive Verbage (too many keywords or symbols)"},
    {12, "\xAD Illegal Statement Construction"},
    {13, "\xAD I-code Overflow (need more workspace memory)"},
    {14, "\xAD Illegal Channel Reference (bad path number given)"},
    {15, "\xAD Illegal Mode (Read/Write/Update/Dir only)"},
    {16, "\xAD Illegal Number"},
    {17, "\xAD Illegal Prefix"},
    {18, "\xAD Illegal Operand"},
    {19, "\xAD Illegal Operator"},
    {20, "\xAD Illegal Record Field Name"},
    {21, "\xAD Illegal Dimension"},
    {22, "\xAD Illegal Literal"},
    {23, "\xAD Illegal Relational"},
    {24, "\xAD Illegal Type Suffix"},
    {25, "\xAD Too-Large Dimension"},
    {26, "\xAD Too-Large Line Number"},
    {27, "\xAD Missing Assignment Statement"},
    {28, "\xAD Missing Path Number"},
    {29, "\xAD Missing Comma"},
    {30, "\xAD Missing Dimension"},
    {31, "\xAD Missing DO Statement"},
    {32, "\xAD Memory Full (need more workspace memory)"},
    {33, "\xAD Missing GOTO"},
    {34, "\xAD Missing Left Parenthesis"},
    {35, "\xAD Missing Line Reference"},
    {36, "\xAD Missing Operand"},
    {37, "\xAD Missing Right Parenthesis"},
    {38, "\xAD Missing THEN statement"},
    {39, "\xAD Missing TO"},
    {40, "\xAD Missing Variable Reference"},
    {41, "\xAD No Ending Quote"},
    {42, "\xAD Too Many Subscripts"},
    {43, "\xAD Unknown Procedure"},
    {44, "\xAD Multiply-Defined Procedure"},
    {45, "\xAD Divide by Zero"},
    {46, "\xAD Operand Type Mismatch"},
    {47, "\xAD String Stack Overflow"},
    {48, "\xAD Unimplemented Routine"},
    {49, "\xAD Undefined Variable"},
    {50, "\xAD Floating Overflow"},
    {51, "\xAD Line with Compiler Error"},
    {52, "\xAD Value out of Range for Destination"},
    {53, "\xAD Subroutine Stack Overflow"},
    {54, "\xAD Subroutine Stack Underflow"},
    {55, "\xAD Subscript out of Range"},
    {56, "\xAD Parameter Error"},
    {57, "\xAD System Stack Overflow"},
    {58, "\xAD I/O Type Mismatch"},
    {59, "\xAD I/O Numeric Input Format Bad"},
    {60, "\xAD I/O Conversion: Number out of Range"},
    {61, "\xAD Illegal Input Format"},
    {62, "\xAD I/O Format Repeat Error"},
    {63, "\xAD I/O Format Syntax Error"},
    {64, "\xAD Illegal Path Number"},
    {65, "\xAD Wrong Number of Subscripts"},
    {66, "\xAD Non-Record-Type Operand"},
    {67, "\xAD Illegal Argument"},
    {68, "\xAD Illegal Control Structure"},
    {69, "\xAD Unmatched Control Structure"},
    {70, "\xAD Illegal FOR Variable"},
    {71, "\xAD Illegal Expression Type"},
    {72, "\xAD Illegal Declarative Statement"},
    {73, "\xAD Array Size Overflow"},
    {74, "\xAD Undefined Line Number"},
    {75, "\xAD Multiply-Defined Line Number"},
    {76, "\xAD Multiply-Defined Variable"},
    {77, "\xAD Illegal Input Variable"},
    {78, "\xAD Seek Out of Range"},
    {79, "\xAD Missing Data Statement"},
    {80, "\xAD Print Buffer Overflow"},
    {200, "- Path Table Full"},
    {201, "- Illegal Path Number"},
    {202, "- Interrupt Polling Table Full"},
    {203, "- Illegal Mode"},
    {204, "- Device Table Full"},
    {205, "- Illegal Module Header"},
    {206, "- Module Directory Full"},
    {207, "- Memory Full"},
    {208, "- Illegal Service Request"},
    {209, "- Module Busy"},
    {210, "- Boundary Error"},
    {211, "- End of File"},
    {212, "- Returning non-allocated memory"},
    {213, "- Non-existing Segment"},
    {214, "- No Permission"},
    {215, "- Bad Path Name"},
    {216, "- Path Name Not Found"},
    {217, "- Segment List Full"},
    {218, "- File Already Exists"},
    {219, "- Illegal Block Address"},
    {220, "- Phone Hangup-Data Carrier Detect lost"},
    {221, "- Module Not Found"},
    {223, "- Suicide Attempt"},
    {224, "- Illegal Process Number"},
    {226, "- No Children"},
    {227, "- Illegal SWI Code"},
    {228, "- Process Aborted"},
    {229, "- Process Table Full"},
    {230, "- Illegal Parameter Area"},
    {231, "- Known module"},
    {232, "- Incorrect Module CRC"},
    {233, "- Signal Error"},
    {234, "- Non-existent Module"},
    {235, "- Bad Name"},
    {236, "- Bad Module Header"},
    {237, "- System Ram Full"},
    {238, "- Unknown Process ID"},
    {239, "- No task number available"},
    {240, "- Unit Error"},
    {241, "- Sector Error"},
    {242, "- Write Protect"},
    {243, "- CRC Error"},
    {244, "- Read Error"},
    {245, "- Write Error"},
    {246, "- Not Ready"},
    {247, "- Seek Error"},
    {248, "- Media Full"},
    {249, "- Wrong Type"},
    {250, "- Device Busy"},
    {251, "- Disk ID Change"},
    {252, "- Record is locked-out"},
    {253, "- Non-sharable file busy"},
    {254, "- I/O Deadlock Error"},
};
// clang-format on

TEST(error_messages, EveryCodeHasItsTextOrTheEmptyText) {
    // Codes 10 to 80 give 71 entries, and 200 to 254 give 53 because 222 and 225 have no text: 124
    // in all. A std::map silently drops a second entry with the same key, so the count also
    // catches a code listed twice.
    EXPECT_EQ(expected_texts.size(), 124u);
    // The code is reported in a byte register, so 0 to 255 covers every value that can index the
    // table.
    for (int code = 0; code < 256; code++) {
        auto found = expected_texts.find(code);
        // The conditional yields a std::string, so the comparison is by content and not by
        // address. A text given to a code that the map leaves out fails here as well.
        EXPECT_EQ(error_messages[code], found == expected_texts.end() ? "" : found->second)
            << "code " << code;
    }
}

// A path that keeps what is written to it.
class recording_path : public fdes {
public:
    // Grows with each write, so a line sent in several pieces reads the same as one sent whole. It
    // has to be cleared between two checks.
    std::string written;
    // Nothing in these tests reads from the path, so both reads answer -1 and leave the buffer
    // alone.
    int read(uint8_t*, int) override { return -1; }
    int readln(uint8_t*, int) override { return -1; }
    int write(const uint8_t* buffer, int count) override {
        // The explicit count is needed because the buffer has no terminating zero, and a zero byte
        // inside it must be kept too.
        written.append(reinterpret_cast<const char*>(buffer), count);
        return count;
    }
    // Writes up to and including the first carriage return, or all count bytes if there is none.
    // For "AB\rC" with count 4, n stops at 2 and three bytes are written; the C is neither stored
    // nor counted in the result.
    int writln(const uint8_t* buffer, int count) override {
        int n = 0;
        // The bound is tested first, so buffer[count] is never read when no carriage return turns
        // up.
        while (n < count && buffer[n] != 0x0D)
            n++;
        return write(buffer, n < count ? n + 1 : n);
    }
};

// Puts a recording_path in place of the machine's path 2 for the length of a test, so the text of
// F$PErr can be compared byte for byte. The fixture owns the recorder, while the replaced path
// still belongs to the machine and is only borrowed.
class perr_test : public kernel_test {
protected:
    recording_path* error_path = nullptr;
    fdes* host_error_path = nullptr;

    void SetUp() override {
        // Must come first: it constructs the machine whose path table is changed below.
        kernel_test::SetUp();
        error_path = new recording_path;
        // Kept because the slot is about to be overwritten, and TearDown has to put this same
        // object back.
        host_error_path = machine->paths[2];
        machine->paths[2] = error_path;
    }
    void TearDown() override {
        // The original path returns before the machine is released, so the release meets the table
        // as it was built and not a pointer to the recorder, which is deleted here. The base
        // TearDown comes last because it gives up the machine that this line still uses.
        machine->paths[2] = host_error_path;
        delete error_path;
        kernel_test::TearDown();
    }
};

// The line is "ERROR #", the code in decimal without padding, a space, the text and a carriage
// return. A code without a text keeps the space, so 255 gives "ERROR #255 " and the return.
TEST_F(perr_test, WritesTheErrorLineOnPath2) {
    struct line {
        uint8_t code;
        std::string text;
    };
    // Both ranges of texts are covered, then both ends of the byte range and the two gaps, 222 and
    // 225. The byte $AD must come out unchanged with bit 7 set. In the literal, the space after
    // \xAD also ends the hex escape, which would otherwise take in any hex digits that follow.
    for (const line& l :
         {line{216, "ERROR #216 - Path Name Not Found\r"},
          line{10, "ERROR #10 \xAD Unrecognized Symbol\r"}, line{0, "ERROR #0 \r"},
          line{255, "ERROR #255 \r"}, line{222, "ERROR #222 \r"}, line{225, "ERROR #225 \r"}}) {
        // The recorder appends, so without this the second case would be compared with two lines.
        error_path->written.clear();
        machine->b = l.code;
        call(0x0F);
        EXPECT_EQ(error_path->written, l.text);
        EXPECT_FALSE(carry());
    }
}

TEST_F(perr_test, LeavesTheRegistersAsTheyWere) {
    // B is the low half of D, so this asks for code $D8, which is 216, a code with a text. The
    // registers are therefore checked after a call that has a full line to write.
    machine->d = 0x12D8;
    machine->x = 0x3456;
    machine->y = 0x789A;
    machine->u = 0xBCDE;
    // Each register gets a value of its own, so a swap between two of them would show as well as a
    // loss. PC is not compared, since call() itself sets it.
    machine->s = 0x7000;
    machine->dp = 0x42;
    call(0x0F);
    EXPECT_EQ(machine->d, 0x12D8);
    EXPECT_EQ(machine->x, 0x3456);
    EXPECT_EQ(machine->y, 0x789A);
    EXPECT_EQ(machine->u, 0xBCDE);
    EXPECT_EQ(machine->s, 0x7000);
    EXPECT_EQ(machine->dp, 0x42);
}

TEST_F(perr_test, WritesNothingWhenPath2IsClosed) {
    // Only the slot is emptied. The recorder stays reachable through error_path, so the check
    // below can still read it and TearDown can still delete it.
    machine->paths[2] = nullptr;
    machine->b = 216;
    call(0x0F);
    // A closed error path is not an error to the caller: carry stays clear even though nothing
    // could be written.
    EXPECT_FALSE(carry());
    EXPECT_EQ(error_path->written, "");
}

} // namespace
