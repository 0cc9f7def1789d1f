#include "fuzz/seeds.h"

#include <initializer_list>

#include "tests/os9/kernel/module_builder.h"

namespace {

namespace sc = service_code;

void put_word(fuzz_input& input, uint16_t word) {
    input.push_back(static_cast<uint8_t>(word >> 8));
    input.push_back(static_cast<uint8_t>(word));
}

fuzz_input text_input(const std::string& text) {
    return {text.begin(), text.end()};
}

// One service call of a fuzz_services input.
struct call_record {
    uint8_t code;
    uint8_t a = 0;
    uint8_t b = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t u = 0;
    uint16_t s = 0xF000;
    uint16_t pc = 0x0700;
    uint8_t cc = 0;
    uint8_t dp = 0;
};

// Where the names and buffers of the service seeds lie in memory.
constexpr uint16_t names = 0x1000;
constexpr uint16_t data_name = names, pipe_name = names + 0x10, new_name = names + 0x20,
                   prog_name = names + 0x30, dir_name = names + 0x40, line = names + 0x50,
                   parameters = names + 0x60, dot_name = names + 0x70, up_name = names + 0x80,
                   entry_name = names + 0x90, descriptor = names + 0xA0, term_name = names + 0xB0,
                   swi_code = names + 0xC0, rti_code = names + 0xD0;
constexpr uint16_t buffer = 0x2000;

fuzz_input services_input(uint8_t flags, std::initializer_list<call_record> calls) {
    fuzz_input input{flags};
    put_word(input, names);
    input.push_back(static_cast<uint8_t>(calls.size() - 1));
    for (const call_record& c : calls) {
        input.insert(input.end(), {c.code, c.cc, c.dp, c.a, c.b});
        for (uint16_t word : {c.x, c.y, c.u, c.s, c.pc})
            put_word(input, word);
    }
    // The texts at their addresses, each in a 16-byte field: names, a line,
    // parameters, a directory entry's new name (bit 7 on its last
    // character), a descriptor's attributes, owner and date, a device name,
    // code that runs SWI and SWI3 and then waits (BRA *), and an RTI.
    for (std::string field :
         {std::string("data\r"), std::string("/pipe\r"), std::string("newfile\r"),
          std::string("prog\r"), std::string("sub\r"), std::string("hello\r"), std::string("abc\r"),
          std::string(".\r"), std::string("sub/x/y/...\r"), std::string("renamed\xe4"),
          std::string("\x3f\x00\x00\x5a\x0c\x1f\x17\x3b", 8), std::string("term  \r"),
          std::string("\x3f\x11\x3f\x20\xfe"), std::string("\x3b")}) {
        field.resize(16, 0);
        input.insert(input.end(), field.begin(), field.end());
    }
    return input;
}

std::vector<fuzz_input> services_seeds() {
    constexpr uint8_t read = 1, write = 2, update = 3, execute = 4;
    return {
        services_input(0, {{.code = sc::open, .a = read, .x = data_name},
                           {.code = sc::read, .a = 3, .x = buffer, .y = 100},
                           {.code = sc::readln, .a = 3, .x = buffer, .y = 100},
                           {.code = 0x88, .a = 3, .x = 0, .u = 4}, // I$Seek
                           {.code = 0x8D, .a = 3, .b = 0, .x = buffer},
                           {.code = 0x8D, .a = 3, .b = 2},
                           {.code = 0x8D, .a = 3, .b = 14, .x = buffer},
                           {.code = sc::close, .a = 3}}),
        services_input(1, {{.code = sc::create, .a = update, .x = new_name},
                           {.code = sc::write, .a = 3, .x = line, .y = 6},
                           {.code = sc::writln, .a = 3, .x = line, .y = 16},
                           {.code = 0x88, .a = 3},
                           {.code = sc::readln, .a = 3, .x = buffer, .y = 80},
                           {.code = 0x8E, .a = 3, .b = 2, .x = 0, .u = 3}, // SS.Size
                           {.code = sc::close, .a = 3},
                           {.code = 0x87, .x = new_name}}), // I$Delete
        services_input(0, {{.code = sc::open, .a = update, .x = pipe_name},
                           {.code = sc::writln, .a = 3, .x = line, .y = 16},
                           {.code = sc::readln, .a = 3, .x = buffer, .y = 80},
                           {.code = sc::read, .a = 3, .x = buffer, .y = 80},
                           {.code = 0x8D, .a = 3, .b = 0, .x = buffer},
                           {.code = sc::dup, .a = 3},
                           {.code = sc::close, .a = 3},
                           {.code = sc::close, .a = 4}}),
        services_input(2, {{.code = 0x85, .x = dir_name},            // I$MakDir
                           {.code = 0x86, .a = read, .x = dir_name}, // I$ChgDir
                           {.code = sc::create, .a = write, .x = new_name},
                           {.code = sc::close, .a = 3},
                           {.code = 0x90, .a = execute, .x = prog_name}, // I$DeletX
                           {.code = sc::open, .a = read | execute, .x = prog_name},
                           {.code = sc::open, .a = read, .x = data_name}}),
        services_input(1, {{.code = sc::load, .x = prog_name},
                           {.code = sc::link, .x = prog_name},
                           {.code = 0x10, .x = data_name},                      // F$PrsNam
                           {.code = 0x17, .x = 0x0800, .y = 0x20, .u = buffer}, // F$CRC
                           {.code = 0x13, .x = buffer, .y = 9, .u = 0},         // F$AllBit
                           {.code = 0x14, .x = buffer, .y = 3},                 // F$DelBit
                           {.code = 0x15, .x = buffer},                         // F$Time
                           {.code = sc::mem}}),
        services_input(4, {{.code = sc::fork, .a = 0x11, .x = prog_name, .u = parameters},
                           {.code = sc::wait},
                           {.code = sc::sleep, .x = 0},
                           {.code = sc::sleep, .x = 1},
                           {.code = sc::id},
                           {.code = sc::perr, .b = 216},
                           {.code = sc::chain, .a = 0x11, .x = prog_name, .u = parameters}}),
        services_input(0, {{.code = sc::dup, .a = 1},
                           {.code = sc::writln, .a = 3, .x = line, .y = 16},
                           {.code = sc::writln, .a = 2, .x = line, .y = 16},
                           {.code = sc::readln, .a = 0, .x = buffer, .y = 80},
                           {.code = sc::read, .a = 0, .x = buffer, .y = 4},
                           {.code = 0x8D, .a = 0, .b = 0x26},
                           {.code = 0x8E, .a = 0, .b = 0},
                           {.code = sc::exit, .b = 3}}),
        // F$Fork as seen by the child: the child's start, then its program.
        services_input(8 | 4, {{.code = sc::fork, .a = 0x11, .x = prog_name, .u = parameters}}),
        // Directory paths: entries, position and status, descriptors.
        services_input(0, {{.code = sc::open, .a = 0x81, .x = dot_name},
                           {.code = sc::read, .a = 3, .x = buffer, .y = 100},
                           {.code = sc::readln, .a = 3, .x = buffer, .y = 100},
                           {.code = 0x88, .a = 3, .x = 0, .u = 32}, // I$Seek
                           {.code = 0x8D, .a = 3, .b = 0, .x = buffer},
                           {.code = 0x8D, .a = 3, .b = 5},
                           {.code = 0x8D, .a = 3, .b = 15, .x = buffer, .y = 256}, // SS.FD
                           {.code = 0x8D, .a = 3, .b = 0x20, .x = buffer, .y = 0x0010}}),
        // A directory written through: a rename, then a zeroed entry.
        services_input(1, {{.code = 0x85, .x = dir_name},
                           {.code = sc::create, .a = write, .x = new_name},
                           {.code = sc::close, .a = 3},
                           {.code = sc::open, .a = 0x83, .x = dot_name},
                           {.code = 0x88, .a = 3, .x = 0, .u = 64},
                           {.code = sc::write, .a = 3, .x = entry_name, .y = 8},
                           {.code = sc::write, .a = 3, .x = buffer, .y = 32},
                           {.code = 0x8D, .a = 3, .b = 2}}),
        // A descriptor set on a file and a directory; the directory, its d
        // cleared, deleted; names of three dots; F$CmpNam.
        services_input(2, {{.code = 0x85, .x = dir_name},
                           {.code = sc::open, .a = update, .x = data_name},
                           {.code = 0x8E, .a = 3, .b = 15, .x = descriptor, .y = 8},
                           {.code = sc::open, .a = 0x83, .x = up_name},
                           {.code = 0x8E, .a = 4, .b = 15, .x = descriptor, .y = 1},
                           {.code = 0x87, .x = dir_name},
                           {.code = 0x11, .b = 4, .x = data_name, .y = entry_name},
                           {.code = sc::close, .a = 3}}),
        // The run's module directory, the data area and names: F$Load, F$Link,
        // F$UnLink twice, F$Mem grown and shrunk, F$PrsNam on an entry's
        // name, F$Fork asking for 64 pages.
        services_input(1,
                       {{.code = sc::load, .x = prog_name},
                        {.code = sc::link, .x = prog_name},
                        {.code = 0x02, .u = 0xF900},
                        {.code = 0x02, .u = 0xF900},
                        {.code = sc::mem, .a = 0x20},
                        {.code = sc::mem, .a = 0x01},
                        {.code = 0x10, .x = entry_name},
                        {.code = sc::fork, .a = 0x11, .b = 0x40, .x = prog_name, .u = parameters}}),
        // SS.Ready on a pipe with a line in it and on standard input.
        services_input(0, {{.code = sc::open, .a = update, .x = pipe_name},
                           {.code = sc::writln, .a = 3, .x = line, .y = 16},
                           {.code = 0x8D, .a = 3, .b = 1},
                           {.code = 0x8D, .a = 0, .b = 1}}),
        services_input(0, {{.code = 0x08}}), // unrecognised
        // Signals to the process itself: an intercept routine (an RTI) runs
        // at the next boundary; S$Wake, an unknown id, then the end without a routine.
        services_input(16 | 4, {{.code = 0x09, .x = rti_code, .u = buffer}, // F$Icpt
                                {.code = sc::id},
                                {.code = 0x08, .a = 1, .b = 5},   // F$Send
                                {.code = 0x08, .a = 1, .b = 1},   // S$Wake
                                {.code = 0x08, .a = 200, .b = 3}, // no such process
                                {.code = 0x08, .a = 1, .b = 0x80},
                                {.code = 0x09, .x = 0},
                                {.code = 0x08, .a = 1, .b = 9}}),
        // SWI and SWI3 routines of the program's, then code that uses them.
        services_input(16 | 4, {{.code = 0x0E, .a = 1, .x = rti_code}, // F$SSWI
                                {.code = 0x0E, .a = 3, .x = rti_code},
                                {.code = 0x0E, .a = 2, .x = 0},
                                {.code = 0x0E, .a = 7, .x = rti_code},
                                {.code = 0x0C, .s = 0xF000, .pc = swi_code - 1}}),
        // Devices attached by name and detached; services the runner lacks.
        services_input(16, {{.code = 0x80, .a = read, .x = term_name}, // I$Attach
                            {.code = 0x81, .u = 0xFA00},               // I$Detach
                            {.code = 0x80, .a = read, .x = pipe_name},
                            {.code = 0x80, .a = read, .x = data_name},
                            {.code = 0x0B},
                            {.code = 0x12},
                            {.code = 0x28},
                            {.code = 0xFF}}),
    };
}

// Writes the parameter string and a file's first line, then exits.
std::vector<uint8_t> working_module() {
    code_writer c;
    c.bytes({0x1F, 0x02, 0x86, 0x01}) // TFR D,Y; LDA #1
        .os9(sc::writln)
        .lea_pcr(0x30, "name")
        .bytes({0x86, 0x01})
        .os9(sc::open)
        .branch(0x25, "fail")
        .bytes({0x30, 0xC4, 0x10, 0x8E, 0x00, 0x40}) // LEAX ,U; LDY #64
        .os9(sc::readln)
        .bytes({0x86, 0x01})
        .os9(sc::writln)
        .lea_pcr(0x30, "name")
        .lea_pcr(0x33, "name")
        .bytes({0x86, 0x11, 0x5F})
        .os9(sc::fork)
        .os9(sc::wait)
        .bytes({0x5F})
        .label("fail")
        .os9(sc::exit)
        .label("name")
        .text("data\r");
    return build_module({.name = "work", .body = c.finish()});
}

std::vector<fuzz_input> start_seeds() {
    std::vector<uint8_t> module = working_module();
    fuzz_input with_letters{4};
    with_letters.insert(with_letters.end(), module.begin(), module.end());
    fuzz_input alone{0};
    alone.insert(alone.end(), module.begin(), module.end());
    fuzz_input big_storage{1};
    std::vector<uint8_t> other = module_of_size("big", 0x300, 0x2000);
    big_storage.insert(big_storage.end(), other.begin(), other.end());
    return {with_letters, alone, big_storage, {0, 0x87, 0xCD, 0x00}};
}

std::vector<fuzz_input> paths_seeds() {
    std::vector<fuzz_input> seeds;
    for (const std::string& name :
         {std::string("shell\r"), std::string("  notes.txt\r"), std::string("/term\r"),
          std::string("/tmp/a b"), std::string("\r"), std::string("foo-bar"),
          std::string("/DD/CMDS/x\r"), std::string("shel\xEC")}) {
        for (uint8_t flags : {0, 1, 2}) {
            fuzz_input input{flags, 0x10, 0x00};
            input.insert(input.end(), name.begin(), name.end());
            seeds.push_back(input);
        }
    }
    fuzz_input with_dir{4, 0xFF, 0xF0, 0x00, 0x08};
    for (char c : std::string("/dd/work") + "notes")
        with_dir.push_back(static_cast<uint8_t>(c));
    seeds.push_back(with_dir);
    return seeds;
}

std::vector<fuzz_input> loaders_seeds() {
    return {text_input(":0400000086411F0055\n:00000001FF\n"),
            text_input(":02FFFE00C00040\r\n:0000000000\r\n:00C00001FF\r\n"),
            text_input("S00600004844521B\nS1070000864112345A\nS5030001FB\nS9031000EC\n"),
            // Records running past $FFFF, and extended addresses beyond 64 KiB.
            text_input(":02FFFE00AABB9C\n:02FFFF00AABB9B\n:00000001FF\n"),
            text_input(":020000040000FA\n:020000021000EC\n:020000040001F9\n"),
            text_input("S107FFFC01020304F3\nS107FFFD01020304F2\nS9031000EC\n")};
}

std::vector<fuzz_input> cpu_seeds() {
    // Registers (PC, D, X, Y, U, S, CC), then a program at 0: a loop with a
    // subroutine call, stack and indexed operations.
    fuzz_input input{0x00, 0x00, 0x12, 0x34, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00, 0x00};
    for (uint8_t byte : {0x8E, 0x10, 0x00, 0xC6, 0x10, 0xA7, 0x80, 0x5A, 0x26, 0xFB,
                         0x8D, 0x03, 0x1E, 0x89, 0x3F, 0x34, 0x16, 0x35, 0x16, 0x39})
        input.push_back(byte);
    return {input};
}

} // namespace

std::map<std::string, std::vector<fuzz_input>> fuzz_seeds() {
    return {{"fuzz_loaders", loaders_seeds()},
            {"fuzz_cpu", cpu_seeds()},
            {"fuzz_paths", paths_seeds()},
            {"fuzz_start", start_seeds()},
            {"fuzz_services", services_seeds()}};
}
