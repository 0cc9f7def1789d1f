// Feeds arbitrary text to the assembler as a source: the first byte picks
// the pragmas and the listing of includes, the rest is the source. An
// INCLUDE of "self.inc" reads the source again; every other file is
// missing, so nothing is read from the host. The result is rendered in
// every output format.
#include <cstdint>
#include <string>

#include "asm/assembler.h"
#include "asm/output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    AssemblerOptions options;
    options.pragmas.cond_undef_zero = choice & 0x01;
    options.pragmas.no_symbol_case = choice & 0x02;
    options.pragmas.pc_as_pcr = choice & 0x04;
    options.pragmas.no_forward_ref_max = choice & 0x08;
    options.list_includes = choice & 0x10;
    // The limits work alike at any size; smaller ones keep fuzzing fast.
    options.max_lines_per_pass = 50000;
    options.max_bytes_per_pass = 1u << 20;
    if (choice & 0x20) options.defines.emplace_back("DEFINED", 0x1234);
    options.read_file = [&](const std::string& path, std::string& contents) {
        if (path != "self.inc") return FileRead{FileRead::Missing, "No such file or directory"};
        contents = source;
        return FileRead{};
    };
    Assembly assembly = Assembler(options).assemble(source, "fuzz.asm");
    for (const Diagnostic& diagnostic : assembly.errors)
        (void)diagnostic.text();
    if (assembly.ok())
        for (OutputFormat format : {OutputFormat::Binary, OutputFormat::IntelHex,
                                    OutputFormat::SRecords, OutputFormat::Os9Modules})
            (void)render(assembly, format, "fuzz.asm", "fuzz.hex");
    (void)dependency_rule("fuzz.hex", assembly.files);
    return 0;
}
