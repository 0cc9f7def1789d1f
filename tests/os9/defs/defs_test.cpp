// os9/defs.h and asm/os9defs.inc give OS-9's names the same values: the
// include file is assembled by the real assembler and every name compared;
// the service table names each code as they do.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "asm/assembler.h"
#include "os9/defs.h"
#include "os9/kernel/services.h"

namespace {

// The names of the include file as C++ spells them (E$PNNF is E_PNNF), with
// their values as the assembler gives them.
std::map<std::string, int32_t> include_file_names() {
    AssemblerOptions options;
    options.include_dirs = {ASM_INCLUDE_DIR};
    Assembly assembly = Assembler(options).assemble(" INCLUDE os9defs.inc\n");
    EXPECT_TRUE(assembly.ok()) << (assembly.errors.empty() ? "" : assembly.errors[0].text());
    std::map<std::string, int32_t> names;
    for (auto [name, value] : assembly.symbols) {
        for (char& c : name)
            if (c == '$' || c == '.') c = '_';
        names[name] = value;
    }
    return names;
}

// The include file's groups that the runner has no use for in C++: the
// path and file descriptor layouts, directory entries, characters and the
// standard path numbers.
bool only_in_include_file(const std::string& name) {
    for (const char* prefix : {"PD_", "FD_", "FDSL_", "DIR_NM", "DIR_FD", "DIR_SZ", "C_", "Std"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(Os9Defs, EveryNameOfTheHeaderHasTheIncludeFilesValue) {
    std::map<std::string, int32_t> assembled = include_file_names();
    ASSERT_GT(assembled.size(), 200u);
    for (const os9_names::named_value& name : os9_names::shared_names) {
        auto found = assembled.find(name.name);
        if (found == assembled.end())
            ADD_FAILURE() << name.name << " is not in os9defs.inc";
        else
            EXPECT_EQ(found->second, name.value) << name.name;
    }
}

TEST(Os9Defs, EveryNameOfTheIncludeFileIsInTheHeader) {
    std::map<std::string, int32_t> header;
    for (const os9_names::named_value& name : os9_names::shared_names)
        header[name.name] = name.value;
    for (const auto& [name, value] : include_file_names()) {
        if (only_in_include_file(name)) continue;
        EXPECT_TRUE(header.count(name)) << name << " (= " << value << ") is not in os9/defs.h";
    }
}

} // namespace

namespace {

// Each row of the service table is found by its code and carries the
// OS-9 name of that code; the debugger and the trace show that name.
TEST(ServiceTable, EveryRowHasTheNameOfItsCode) {
    std::map<int, std::string> service_names;
    for (const os9_names::named_value& name : os9_names::shared_names) {
        std::string text = name.name;
        if (text.rfind("F_", 0) == 0 || text.rfind("I_", 0) == 0)
            service_names[name.value] = text.replace(1, 1, "$");
    }
    int rows = 0;
    for (int code = 0; code < 256; code++) {
        const service* row = find_service(static_cast<uint8_t>(code));
        auto named = service_names.find(code);
        if (!row) {
            EXPECT_EQ(named, service_names.end()) << named->second << " has no row";
            continue;
        }
        rows++;
        EXPECT_EQ(row->code, code);
        ASSERT_NE(named, service_names.end()) << "no OS-9 service has code " << code;
        EXPECT_STREQ(row->name, named->second.c_str());
        EXPECT_EQ(os9::service_name(static_cast<uint8_t>(code)), row->name);
    }
    EXPECT_EQ(rows, static_cast<int>(service_names.size()));
}

} // namespace
