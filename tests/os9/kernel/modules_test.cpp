// Modules: F$PrsNam, F$Link, F$CRC and F$Load.
#include <string>

#include "os9/module_format/module_format.h"
#include "tests/os9/kernel/kernel_fixture.h"
#include "tests/os9/kernel/module_builder.h"

namespace {

using modules_test = kernel_test;

uint16_t word_at(const os9& m, uint16_t address) {
    return static_cast<uint16_t>(m.memory[address] << 8 | m.memory[address + 1]);
}

// On return X is at the first character of the name, Y is just past its last one, B is the length
// and A is the byte at Y. One leading slash is skipped: "/d0/cmds" gives X 1, Y 3, length 2 and
// the second slash in A.
TEST_F(modules_test, PrsNamParsesOneNameElementAsTheKernelDoes) {
    struct example {
        std::string text;
        int start;         // X on return, as an offset from the text
        int end;           // Y on return
        int length;        // B
        uint8_t delimiter; // A
    };
    // A character with bit 7 set is the last of its name, so "CMD\xD3xyz" ends after four
    // characters although the x that follows could itself be in a name. A hyphen is accepted
    // inside a name but, as the next test shows, not at its start.
    for (const example& e :
         {example{"/d0/cmds\r", 1, 3, 2, '/'}, example{"name.ext\r", 0, 8, 8, '\r'},
          example{"A_b9 rest", 0, 4, 4, ' '}, example{"shel\xEC\r", 0, 5, 5, '\r'},
          example{"CMD\xD3xyz", 0, 4, 4, 'x'}, example{"\xE1 ", 0, 1, 1, ' '},
          example{"my-project/x", 0, 10, 10, '/'}, example{"/a-\xE2,", 1, 4, 3, ','}}) {
        put_text(0x2000, e.text);
        machine->x = 0x2000;
        machine->cc = 0;
        call(0x10);
        EXPECT_FALSE(carry()) << e.text;
        EXPECT_EQ(machine->x, 0x2000 + e.start) << e.text;
        EXPECT_EQ(machine->y, 0x2000 + e.end) << e.text;
        EXPECT_EQ(machine->b, e.length) << e.text;
        EXPECT_EQ(machine->a, e.delimiter) << e.text;
    }
}

// On failure X moves only past a leading slash, while Y also passes spaces and commas. In " , x" X
// stays at 0 and Y reaches the x at 3; in "/ \r" X is 1 and Y is 2. A second slash is not skipped,
// so "//x" stops both at 1.
TEST_F(modules_test, PrsNamRejectsANameThatDoesNotStartWithANameCharacter) {
    struct example {
        std::string text;
        int x; // X on return
        int y; // Y on return: past the spaces and commas
    };
    for (const example& e : {example{" , x", 0, 3}, example{"-x", 0, 0}, example{"\r", 0, 0},
                             example{"/ \r", 1, 2}, example{"//x", 1, 1}}) {
        put_text(0x2000, e.text);
        machine->x = 0x2000;
        machine->cc = 0;
        call(0x10);
        EXPECT_TRUE(carry()) << e.text;
        EXPECT_EQ(machine->b, 235) << e.text;
        EXPECT_EQ(machine->x, 0x2000 + e.x) << e.text;
        EXPECT_EQ(machine->y, 0x2000 + e.y) << e.text;
    }
}

// Starts each test with one module, "shell", registered at $4000 with a count of 1. It is put
// straight into memory, so these tests need no file and no F$Load.
class link_test : public kernel_test {
protected:
    static constexpr uint16_t module_address = 0x4000;
    void SetUp() override {
        kernel_test::SetUp();
        module_fields fields{.name = "Shel", .body = {0x39}, .entry = 0};
        fields.name.push_back('l');
        std::vector<uint8_t> module = build_module(fields); // "Shel" then $EC
        // Differs from the $81 that build_module puts here by default, so the check of B after a
        // link shows that the value comes from this header.
        module[7] = 0x82;
        put_bytes(module_address, module);
        machine->register_module(module_address);
    }
    // Leaves A alone, although A holds the type and language asked for. A test that depends on
    // them sets A and makes the call itself.
    void link(const std::string& name) {
        put_text(0x2000, name);
        machine->x = 0x2000;
        machine->cc = 0;
        call(0x00);
    }
};

TEST_F(link_test, FindsTheModuleByANameInAnyLetterCase) {
    // Bit 7 on the last character or any byte that cannot be in a name ends
    // the caller's name.
    struct example {
        std::string name;
        int past; // X on return, as an offset from the name
    };
    // $EC and $CC are l and L with bit 7 set, and both match the stored last character. X ends
    // past the name and any spaces after it: "shell   x" gives 5 + 3 = 8. A tab ends the name but
    // is not skipped, so X stays at 5.
    for (const example& e : {example{"Shel\xEC", 5}, example{"SHEL\xEC", 5}, example{"shel\xCC", 5},
                             example{"shell\r", 5}, example{"shell   x", 8}, example{"sHeLl/x", 5},
                             example{"shell\t", 5}}) {
        // The names that end in a bit 7 character fill exactly $2000 to $2004. A known byte that
        // is not a space must follow them, or X could move on over spaces. Longer names overwrite
        // it.
        put_text(0x2005, "\r");
        // A directory entry takes four bytes from $0300: the module's address, then its link
        // count. The count keeps growing from case to case, so only the difference is checked.
        uint16_t count_before = word_at(*machine, 0x0302);
        link(e.name);
        EXPECT_FALSE(carry()) << e.name;
        EXPECT_EQ(machine->u, module_address);
        EXPECT_EQ(machine->x, 0x2000 + e.past) << e.name;
        EXPECT_EQ(machine->a, 0x11);
        EXPECT_EQ(machine->b, 0x82);
        // Y is the absolute entry point: 13 header bytes, five name bytes and an entry offset of 0
        // into the body.
        EXPECT_EQ(machine->y, module_address + 13 + 5);
        EXPECT_EQ(word_at(*machine, 0x0302), count_before + 1);
    }
}

TEST_F(link_test, DoesNotFindOtherNames) {
    // The names are one character short, one too long, "shel" ended by bit 7, one with a leading
    // space, which F$Link does not skip, and an empty one.
    for (const char* name : {"shel\r", "shellx\r", "she\xEC", " shell\r", "\r"}) {
        // A marker value, to show that a failed link leaves Y alone.
        machine->y = 0x1234;
        link(name);
        EXPECT_TRUE(carry()) << name;
        EXPECT_EQ(machine->b, 221);
        EXPECT_EQ(machine->x, 0x2000);
        EXPECT_EQ(machine->y, 0x1234);
    }
    // Still the single link from SetUp: a failed search must not count.
    EXPECT_EQ(word_at(*machine, 0x0302), 1);
}

// The module is $11, and a zero half of the byte asked for matches anything. $10 therefore asks
// for type 1 in any language and $01 for language 1 of any type. $21 fails on the type alone and
// $12 on the language alone.
TEST_F(link_test, TheTypeAndLanguageAskedForMustMatch) {
    struct example {
        uint8_t asked;
        bool found;
    };
    for (const example& e : {example{0x00, true}, example{0x10, true}, example{0x01, true},
                             example{0x11, true}, example{0x21, false}, example{0x12, false}}) {
        put_text(0x2000, "shell\r");
        machine->x = 0x2000;
        machine->a = e.asked;
        machine->cc = 0;
        call(0x00);
        EXPECT_EQ(!carry(), e.found) << int(e.asked);
        // B holds the error code only after a failure. After a successful link it holds the
        // attribute and revision byte.
        if (!e.found) {
            EXPECT_EQ(machine->b, 221) << int(e.asked);
        }
    }
}

TEST_F(link_test, UnlinkLowersTheRunsCountUntilTheModuleIsGone) {
    link("shell\r");
    ASSERT_FALSE(carry());
    EXPECT_EQ(word_at(*machine, 0x0302), 2);
    // The count is 2, one from registering and one from the link. The first pass lowers it to 1
    // and keeps the entry; the second lowers it to 0 and clears the entry's address as well.
    for (int links = 1; links >= 0; links--) {
        machine->u = module_address;
        machine->cc = 0;
        call(0x02);
        EXPECT_FALSE(carry());
        EXPECT_EQ(word_at(*machine, 0x0300), links ? module_address : 0) << links;
        EXPECT_EQ(word_at(*machine, 0x0302), links) << links;
    }
    link("shell\r");
    EXPECT_TRUE(carry()) << "gone from the directory";
    EXPECT_EQ(machine->b, 221);
    EXPECT_EQ(machine->memory[module_address], 0x87) << "the copy stays in memory";
}

// The same address a second time raises the count to 2 and makes no new entry, so the other module
// lands in the very next slot, $0304, with a count of its own.
TEST_F(link_test, RegisteringAModuleAgainCountsALink) {
    machine->register_module(module_address);
    put_bytes(0x5000, build_module({.name = "other", .body = {0x39}, .entry = 0}));
    machine->register_module(0x5000);
    EXPECT_EQ(word_at(*machine, 0x0300), module_address);
    EXPECT_EQ(word_at(*machine, 0x0302), 2);
    EXPECT_EQ(word_at(*machine, 0x0304), 0x5000);
    EXPECT_EQ(word_at(*machine, 0x0306), 1);
}

class crc_test : public kernel_test {
protected:
    // U points to the three accumulator bytes, high byte first, which the service updates in
    // place. X, Y and U must come back unchanged, so a caller can go on with another block without
    // setting U again.
    std::vector<uint8_t> crc_over(uint16_t address, uint16_t count, std::vector<uint8_t> start) {
        put_bytes(0x3000, start);
        machine->x = address;
        machine->y = count;
        machine->u = 0x3000;
        call(0x17);
        EXPECT_EQ(machine->x, address);
        EXPECT_EQ(machine->y, count);
        EXPECT_EQ(machine->u, 0x3000);
        return bytes_at(0x3000, 3);
    }
};

TEST_F(crc_test, UpdatesTheAccumulatorInMemory) {
    put_text(0x2000, "abc");
    EXPECT_EQ(crc_over(0x2000, 3, {0xFF, 0xFF, 0xFF}), (std::vector<uint8_t>{0x1A, 0x55, 0xD5}));
    put_bytes(0x2000, {0x01});
    // A start of zero shows that the service works from the accumulator it is given and does not
    // set it to $FFFFFF itself.
    EXPECT_EQ(crc_over(0x2000, 1, {0, 0, 0}), (std::vector<uint8_t>{0x80, 0x00, 0x63}));
    // With a count of zero the accumulator must come back exactly as it was.
    EXPECT_EQ(crc_over(0x2000, 0, {0x12, 0x34, 0x56}), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
}

// build_module stores the complement of the CRC at the end of the module. Running the CRC over
// those three bytes too gives this constant and not zero, whatever the module contains.
TEST_F(crc_test, AWholeModuleGivesTheModuleResidue) {
    std::vector<uint8_t> module = build_module({.name = "crc", .body = {0x12, 0x34, 0x39}});
    put_bytes(0x2000, module);
    EXPECT_EQ(crc_over(0x2000, static_cast<uint16_t>(module.size()), {0xFF, 0xFF, 0xFF}),
              (std::vector<uint8_t>{0x80, 0x0F, 0xE3}));
}

// Ten bytes are asked for at $FFFE, but only two are left in the 64K image. The $55 at address 0
// would change the result if the service wrapped round, so the expected value is taken over the
// two tail bytes alone.
TEST_F(crc_test, StopsAtTheEndOfTheImage) {
    put_bytes(0xFFFE, {0xAB, 0xCD});
    put_bytes(0x0000, {0x55});
    uint8_t tail[] = {0xAB, 0xCD};
    uint32_t expected = crc24(0xFFFFFF, tail, 2);
    EXPECT_EQ(crc_over(0xFFFE, 10, {0xFF, 0xFF, 0xFF}),
              (std::vector<uint8_t>{static_cast<uint8_t>(expected >> 16),
                                    static_cast<uint8_t>(expected >> 8),
                                    static_cast<uint8_t>(expected)}));
}

class load_test : public kernel_test {
protected:
    void load(const std::string& name) {
        put_text(0x2000, name + "\r");
        machine->x = 0x2000;
        machine->cc = 0;
        call(0x01);
    }
};

// Each module gets whole pages of its own from the top down. The first has $0180 bytes and takes
// two pages, $F800 to $F9FF; the second has $0090 and takes the page at $F700. The directory keeps
// the order of the file, while the registers describe the last module loaded.
TEST_F(load_test, LoadsEveryModuleOfTheFileFromTheTopOfMemory) {
    std::vector<uint8_t> file = module_of_size("first", 0x0180);
    std::vector<uint8_t> second = module_of_size("second", 0x0090, 0x0100, 0x21);
    file.insert(file.end(), second.begin(), second.end());
    write_command("pair", file);
    load("pair");
    ASSERT_FALSE(carry()) << int(machine->b);
    EXPECT_EQ(machine->x, 0x2004);
    EXPECT_EQ(machine->u, 0xF700);
    EXPECT_EQ(machine->a, 0x21);
    EXPECT_EQ(machine->b, 0x81);
    // The header is 13 bytes, the name "second" is 6, and module_of_size puts the entry 4 bytes
    // into the body by default.
    EXPECT_EQ(machine->y, 0xF700 + 13 + 6 + 4);
    EXPECT_EQ(bytes_at(0xF800, 0x0180), std::vector<uint8_t>(file.begin(), file.begin() + 0x0180));
    EXPECT_EQ(bytes_at(0xF700, 0x0090), second);
    EXPECT_EQ(word_at(*machine, 0x0300), 0xF800);
    EXPECT_EQ(word_at(*machine, 0x0302), 1);
    EXPECT_EQ(word_at(*machine, 0x0304), 0xF700);
    EXPECT_EQ(word_at(*machine, 0x0306), 1);
    EXPECT_EQ(machine->memory[0x021E], 0x01) << "page $F7 in use";
    EXPECT_EQ(machine->memory[0x021F], 0xFF);
}

TEST_F(load_test, ALoadedModuleCanBeLinked) {
    write_command("tool", module_of_size("Tool", 0x0040));
    load("tool");
    ASSERT_FALSE(carry());
    put_text(0x2100, "tool\r");
    machine->x = 0x2100;
    // A is still what F$Load returned, the module's own type and language, so the link asks for
    // exactly that. The name differs in case from the "Tool" in the header and matches all the
    // same.
    call(0x00);
    EXPECT_FALSE(carry());
    EXPECT_EQ(machine->u, 0xF900);
    EXPECT_EQ(word_at(*machine, 0x0302), 2);
}

TEST_F(load_test, ReportsFilesThatAreNotModules) {
    struct bad_file {
        std::string why;
        std::vector<uint8_t> bytes;
        uint8_t code;
    };
    std::vector<uint8_t> small = module_of_size("tiny", 0x0020);
    small[2] = 0x00;
    small[3] = 0x0D; // module size 13
    // Parity is made to fit again, so the size is the only thing wrong with this header. The same
    // is done for the changed sync byte below.
    set_header_parity(small);
    std::vector<uint8_t> unsynced = module_of_size("tiny", 0x0020);
    unsynced[1] = 0xCC;
    set_header_parity(unsynced);
    std::vector<uint8_t> odd_parity = module_of_size("tiny", 0x0020);
    // One flipped bit with the sync bytes intact, so only the parity test can reject it.
    odd_parity[8] ^= 0x01;
    // The code depends on how far the header is recognised. Without the sync bytes the answer is
    // 205; with them, a header that is cut off or has bad parity gives 236. A size of 13 leaves no
    // room for a name and CRC and gives 205 even though the parity fits.
    for (const bad_file& f :
         {bad_file{"empty file", {}, 205}, bad_file{"no sync bytes", unsynced, 205},
          bad_file{"random bytes", {0x12, 0x9F, 0x40, 0x00, 0x33, 0x01, 0x00, 0x00, 0xFF}, 205},
          bad_file{"header cut before its parity", {0x87, 0xCD, 0x00, 0x40, 0x00}, 236},
          bad_file{"wrong parity", odd_parity, 236},
          bad_file{"module size below a header", small, 205}}) {
        write_command("bad", f.bytes);
        load("bad");
        EXPECT_TRUE(carry()) << f.why;
        EXPECT_EQ(machine->b, f.code) << f.why;
        // X is past the three characters of "bad" even though the load failed.
        EXPECT_EQ(machine->x, 0x2003) << f.why;
        EXPECT_EQ(word_at(*machine, 0x0300), 0) << f.why;
    }
}

TEST_F(load_test, KeepsTheModulesLoadedBeforeAFailure) {
    std::vector<uint8_t> file = module_of_size("good", 0x0100);
    std::vector<uint8_t> huge = module_of_size("huge", 0x0100);
    // The size becomes $FA00, or 250 pages, while at most 242 are free. Parity is set again below
    // so that the load gets as far as asking for memory and fails with 237.
    huge[2] = 0xFA; // asks for more pages than are free
    set_header_parity(huge);
    file.insert(file.end(), huge.begin(), huge.end());
    write_command("mixed", file);
    load("mixed");
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 237);
    EXPECT_EQ(word_at(*machine, 0x0300), 0xF900);
    EXPECT_EQ(word_at(*machine, 0x0304), 0);

    // All of the first module and then six header bytes of the second, so the failure comes only
    // after a module has been taken in.
    write_command("trailing", {file.begin(), file.begin() + 0x0100 + 6});
    load("trailing");
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 236) << "the second header is cut off";
    EXPECT_EQ(word_at(*machine, 0x0300), 0xF900) << "the module loaded before";
    EXPECT_EQ(word_at(*machine, 0x0302), 2) << "with a link more";
    EXPECT_EQ(word_at(*machine, 0x0304), 0);
}

// A missing file gives 216, but a missing device gives 221, the code for a module that is not
// found. X has passed the whole path in both cases: 7 characters for "nothing" and 15, or $0F, for
// the device path.
TEST_F(load_test, ReportsMissingFilesAndDevices) {
    load("nothing");
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 216);
    EXPECT_EQ(machine->x, 0x2007);
    load("/nosuchdevice/x");
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 221);
    EXPECT_EQ(machine->x, 0x200F);
    // An overlong name has to be refused with 215 before any file is looked up, since a lookup
    // that fails gives 216.
    load(std::string(600, 'a'));
    EXPECT_TRUE(carry());
    EXPECT_EQ(machine->b, 215);
}

} // namespace
