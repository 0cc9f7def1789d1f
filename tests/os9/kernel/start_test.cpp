// The process start: a module file loaded to $0800 and the register set a
// new OS-9 process gets.
#include <string>

#include "tests/os9/kernel/kernel_fixture.h"
#include "tests/os9/kernel/module_builder.h"

namespace {

// A module file is written with write_command, loaded by start, and then the machine's registers
// and memory are compared with values worked out by hand. Failures come in two kinds. An unknown
// device or an unusable name returns to the caller with carry set and the code in B, so the
// machine can be looked at afterwards. A missing file, a bad module or too little memory prints an
// error line and ends the process with status 1, so those starts run inside run_to_exit.
class start_test : public kernel_test {
protected:
    // The callee gets a bare pointer, so the CR in the parameters is what marks their end.
    void start(const std::string& name, const std::string& parameters) {
        machine->start_program(name.c_str(), reinterpret_cast<const uint8_t*>(parameters.data()));
    }
};

// The 6809 stores the high byte first. The second index does not wrap round at 16 bits, so callers
// pass addresses below $FFFF.
uint16_t word_at(const os9& m, uint16_t address) {
    return static_cast<uint16_t>(m.memory[address] << 8 | m.memory[address + 1]);
}

TEST_F(start_test, GivesTheProgramItsRegistersDataAreaAndParameters) {
    struct example {
        size_t size;
        uint16_t storage;
        std::string parameters;
        uint16_t data_base;
        uint16_t data_top;
    };
    // Module and storage each take their size divided by 256, plus one page, even when the size is
    // an exact multiple. A module of $0200 bytes takes three pages and puts the data at $0B00;
    // storage of $00FF takes one page and ends at $0B00 when the data starts at $0A00.
    for (const example& e : {example{0x0123, 0x0200, "\r", 0x0A00, 0x0D00},
                             example{0x0200, 0x0000, "abc\r", 0x0B00, 0x0C00},
                             example{0x0100, 0x00FF, "a b\r", 0x0A00, 0x0B00}}) {
        std::vector<uint8_t> module = module_of_size("prog", e.size, e.storage, 0x11, 6);
        write_command("prog", module);
        machine->cc = 0xFF;
        start("prog", e.parameters);
        uint16_t length = static_cast<uint16_t>(e.parameters.size());
        EXPECT_EQ(machine->pc, 0x0800 + 13 + 4 + 6);
        EXPECT_EQ(machine->data_base, e.data_base);
        EXPECT_EQ(machine->data_top, e.data_top);
        EXPECT_EQ(machine->u, e.data_base);
        EXPECT_EQ(machine->dp, e.data_base >> 8);
        EXPECT_EQ(machine->y, e.data_top);
        EXPECT_EQ(machine->d, length);
        // The parameters lie at the very top of the data area with the stack directly below them.
        // For "abc\r" and a top of $0C00, S and X are both $0BFC.
        EXPECT_EQ(machine->s, e.data_top - length);
        EXPECT_EQ(machine->x, machine->s);
        EXPECT_EQ(machine->cc, 0xFF & ~(mc6809::F | mc6809::I));
        EXPECT_EQ(bytes_at(machine->s, length),
                  std::vector<uint8_t>(e.parameters.begin(), e.parameters.end()));
        EXPECT_EQ(bytes_at(0x0800, e.size), module);
    }
}

TEST_F(start_test, MarksTheModuleAndDataPagesAndRegistersTheModule) {
    write_command("prog", module_of_size("prog", 0x0123, 0x0200));
    start("prog", "\r");
    // Pages $08-$09 (the module) and $0A-$0C (the data area below
    // data_top); $0D stays free for the data area to grow into.
    EXPECT_EQ(machine->memory[0x0201], 0xF8);
    // A directory entry starts with the module's address, followed by its use count at $0302.
    EXPECT_EQ(word_at(*machine, 0x0300), 0x0800);
    EXPECT_EQ(word_at(*machine, 0x0302), 1);
    // Started again, the process runs it once: the old start let it go.
    start("prog", "\r");
    EXPECT_EQ(word_at(*machine, 0x0302), 1);
    EXPECT_EQ(word_at(*machine, 0x0304), 0);
}

TEST_F(start_test, ADataAreaEndingAtTheTopOfTheImageFits) {
    // $0800 + $E1 pages of module, $17 pages of data: data_top is $10000.
    write_command("big", module_of_size("big", 0xE000, 0x1600));
    start("big", "x\r");
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->data_base, 0xE900);
    // data_top has to hold more than 16 bits. Y gets only the low 16, so the same address appears
    // there as 0.
    EXPECT_EQ(machine->data_top, 0x10000);
    EXPECT_EQ(machine->y, 0x0000);
    EXPECT_EQ(machine->s, 0xFFFE);
    EXPECT_EQ(bytes_at(0xFFFE, 2), (std::vector<uint8_t>{'x', 0x0D}));
}

// The device is checked before anything is changed, so the PC, the program area and the module
// directory all keep their values.
TEST_F(start_test, ACommandOnNoDeviceLoadsNothing) {
    machine->pc = 0x1234;
    machine->cc = 0;
    start("/nosuchdevice/prog", "\r");
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 221);
    EXPECT_EQ(machine->pc, 0x1234);
    EXPECT_EQ(machine->memory[0x0800], 0);
    EXPECT_EQ(word_at(*machine, 0x0300), 0);
}

TEST_F(start_test, ANameThatCannotBecomeAPathLoadsNothing) {
    machine->cc = 0;
    start(std::string(600, 'a'), "\r");
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 215);
}

TEST_F(start_test, FailuresAfterTheOpenPrintTheErrorLineAndExit) {
    struct failure {
        std::string why;
        bool file_exists;
        std::vector<uint8_t> file;
        std::string parameters;
        std::string line;
    };
    std::vector<uint8_t> too_long = module_of_size("long", 0x0100);
    // $F800 bytes fit between $0800 and the end of the image; this is one more.
    too_long.resize(0xF801, 0);
    std::vector<uint8_t> tiny_size = module_of_size("tiny", 0x0100);
    // Bytes 2 and 3 hold the module size. The parity is computed again after the change, or the
    // parity check would reject the header before the size is looked at.
    tiny_size[2] = 0x00;
    tiny_size[3] = 0x0D;
    set_header_parity(tiny_size);
    std::vector<uint8_t> odd_parity = module_of_size("odd", 0x0100);
    // Byte 8 is the header parity, and a single flipped bit must be enough to refuse the module.
    odd_parity[8] ^= 0x80;
    std::vector<uint8_t> random_bytes(400);
    for (size_t i = 0; i < random_bytes.size(); i++)
        random_bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::string not_a_module = "ERROR #205 - Illegal Module Header\n";
    const std::string bad_header = "ERROR #236 - Bad Module Header\n";
    // 300 bytes with the CR, while storage of 0 gives a data area of one page, 256 bytes.
    std::string long_parameters = std::string(299, 'p') + "\r";
    const std::string memory_full = "ERROR #207 - Memory Full\n";
    // A file that does not begin with $87 $CD is no module at all, error 205; one that does but is
    // cut short or has wrong parity is a bad header, error 236. Storage of $1700 takes $18 pages
    // from $E900 and would end at $10100, one page past the image, where $1600 still fits.
    for (const failure& f :
         {failure{"no file", false, {}, "\r", "ERROR #216 - Path Name Not Found\n"},
          failure{"more than the room from $0800", true, too_long, "\r", memory_full},
          failure{"empty file", true, {}, "\r", not_a_module},
          failure{"400 bytes that are no module", true, random_bytes, "\r", not_a_module},
          failure{"header cut before its parity",
                  true,
                  {0x87, 0xCD, 0x01, 0x00, 0x00, 0x0D},
                  "\r",
                  bad_header},
          failure{"wrong parity", true, odd_parity, "\r", bad_header},
          failure{"module size below a header", true, tiny_size, "\r", memory_full},
          failure{"data area past the image", true, module_of_size("big", 0xE000, 0x1700), "\r",
                  memory_full},
          failure{"parameters longer than the data area", true, module_of_size("p", 0x0100, 0),
                  long_parameters, memory_full}}) {
        std::string name = f.file_exists ? "bad" : "missing";
        if (f.file_exists) write_command(name, f.file);
        // A start that fails here does not return, so each one needs a process of its own.
        child_result result = run_to_exit([&] { start(name, f.parameters); });
        EXPECT_EQ(result.exit_status, 1) << f.why;
        EXPECT_EQ(result.errors, f.line) << f.why;
        EXPECT_EQ(result.output, "") << f.why;
    }
}

TEST_F(start_test, TraceLineShowsTheStartRegisters) {
    write_command("prog", module_of_size("prog", 0x0123, 0x0200, 0x11, 6));
    machine->set_trace(1);
    child_result result = run_to_exit([&] { start("prog", "ab\r"); });
    EXPECT_EQ(result.output, "");
    // The PC is $0800 + 13 + 4 + 6 = $0817. X and S are three bytes below the top of $0D00, the
    // room that "ab" and its CR take.
    EXPECT_EQ(result.errors, "Start pc=0817 u=0a00 dp=0a x=0cfd y=0d00 s=0cfd\r\n")
        << "trace lines go with the others, never into the program's output";
}

} // namespace
