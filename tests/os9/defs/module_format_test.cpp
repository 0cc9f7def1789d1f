// The module format: what the assembler writes passes the header check and
// the CRC the runner applies, and the check refuses what is not a module.
#include <gtest/gtest.h>

#include <vector>

#include "asm/assembler.h"
#include "os9/defs.h"
#include "os9/module_format/module_format.h"

using namespace os9_names;

namespace {

// Builds a tiny module from source text and runs the header and CRC checks over its bytes, first
// as assembled and then with parts damaged or cut off. Each test gets its own freshly assembled
// copy, and damage is done to further copies, so the good bytes stay at hand.
std::vector<uint8_t> assembled_module() {
    Assembly assembly = Assembler().assemble(" MOD end,name,$11,$81,start,0\n"
                                             "name FCS /tiny/\n"
                                             "start CLRB\n"
                                             " OS9 $06\n"
                                             " EMOD\n"
                                             "end EQU *\n");
    EXPECT_TRUE(assembly.ok());
    // An empty vector stands for a failed assembly; the callers' size assertions then stop before
    // a header byte is indexed.
    return assembly.modules.empty() ? std::vector<uint8_t>{} : assembly.modules[0];
}

TEST(ModuleFormat, WhatTheAssemblerWritesPassesTheRunnersChecks) {
    std::vector<uint8_t> module = assembled_module();
    ASSERT_GT(module.size(), 16u);
    EXPECT_EQ(check_header(module.data(), static_cast<int>(module.size())), 0);
    EXPECT_EQ(module[M_Parity], header_parity(module.data()));
    // The sum runs over the stored CRC too, which must bring it to one fixed value for a valid
    // module.
    EXPECT_EQ(crc24(crc_start, module.data(), module.size()), crc_of_valid_module);
    // The CRC fills the last three bytes, high byte first, and is computed over what precedes
    // them.
    size_t body = module.size() - 3;
    uint32_t crc = module_crc(module.data(), body);
    EXPECT_EQ(module[body], static_cast<uint8_t>(crc >> 16));
    EXPECT_EQ(module[body + 1], static_cast<uint8_t>(crc >> 8));
    EXPECT_EQ(module[body + 2], static_cast<uint8_t>(crc));
}

TEST(ModuleFormat, TheHeaderCheckRefusesWhatIsNoModule) {
    std::vector<uint8_t> good = assembled_module();
    ASSERT_GT(good.size(), 16u);
    std::vector<uint8_t> unsynced = good;
    unsynced[M_ID + 1] = 0xCE;
    std::vector<uint8_t> odd_parity = good;
    odd_parity[M_Parity] ^= 0x01;
    std::vector<uint8_t> other_type = good; // a header byte changed, parity not
    other_type[M_Type] ^= 0x10;
    // The rows refer to the vectors above without copying them. A count of M_Parity leaves the
    // parity byte itself just out of reach.
    struct failure {
        const char* what;
        const std::vector<uint8_t>& bytes;
        int count;
        int code;
    } failures[] = {
        {"nothing", good, 0, E_BMID},
        {"one sync byte", good, 1, E_BMID},
        {"wrong sync bytes", unsynced, 9, E_BMID},
        {"cut before the parity", good, M_Parity, E_BMHP},
        {"wrong parity", odd_parity, 9, E_BMHP},
        {"a header byte changed", other_type, 9, E_BMHP},
        {"the parity's bytes exactly", good, header_parity_bytes, 0},
    };
    for (const failure& f : failures)
        EXPECT_EQ(check_header(f.bytes.data(), f.count), f.code) << f.what;
}

} // namespace
