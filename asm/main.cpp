// tavo-asm: the command line around the assembler.
#include <getopt.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "asm/assembler.h"
#include "asm/output.h"
#include "asm/symbol_file.h"

namespace {

const char usage_text[] =
    "usage: tavo-asm [options] source.asm\n"
    "Assembles Motorola-syntax 6809 source in two passes.\n"
    "\n"
    "  -f, --format FORMAT        ihex: Intel HEX (the default)\n"
    "                             srec: Motorola S-records (S0 header, S1, S9)\n"
    "                             bin:  raw bytes from the lowest to the highest\n"
    "                                   address written, gaps filled with zeros\n"
    "                             os9:  the source's OS-9 modules, back to back\n"
    "  -o, --output FILE          output file, - for standard output (default: the\n"
    "                             source's name with .hex, .s19 or .bin, or\n"
    "                             without extension for os9)\n"
    "  -l, --listing FILE         also write a listing: address, bytes, source\n"
    "                             (- for standard output)\n"
    "  -s, --symbols FILE         also write the symbols for the debugger: one\n"
    "                             NAME $HHHH a line (os9: offsets in the module)\n"
    "  -I, --include DIR          look for INCLUDE files in DIR too (after the\n"
    "                             folder of the file that includes them, before\n"
    "                             the folder of os9defs.inc)\n"
    "  -D, --define NAME[=VALUE]  define NAME before the first line; VALUE is a\n"
    "                             number such as 10, $C000 or 0xC000 (default 1)\n"
    "  -M, --depfile FILE         write a make rule: the output depends on the\n"
    "                             source and every file it included\n"
    "  -h, --help                 show this help and exit\n"
    "\n"
    "The start address of Intel HEX and S-record output is END's operand, else\n"
    "the address of the first byte. Errors are reported as\n"
    "file:line: error: message; after an error no file is written and the exit\n"
    "status is 1. A regular file is replaced only by a complete new one (written\n"
    "under a temporary name, then renamed); a symbolic link is followed; a device\n"
    "or FIFO is written as it is.\n";

int usage_error(const std::string& message) {
    std::fprintf(stderr, "tavo-asm: error: %s\nTry 'tavo-asm --help'.\n", message.c_str());
    return 1;
}

std::string default_output(const std::string& source, OutputFormat format) {
    size_t slash = source.rfind('/');
    size_t dot = source.rfind('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? source.substr(0, dot)
                           : source;
    switch (format) {
    case OutputFormat::Binary: return stem + ".bin";
    case OutputFormat::IntelHex: return stem + ".hex";
    case OutputFormat::SRecords: return stem + ".s19";
    case OutputFormat::Os9Modules: return stem;
    }
    return stem;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool add_define(AssemblerOptions& options, const std::string& definition, std::string& problem) {
    size_t equals = definition.find('=');
    std::string name = definition.substr(0, equals);
    bool valid = !name.empty() && is_identifier_start(name[0]) && name[0] != '.';
    for (char c : name)
        valid = valid && is_identifier_char(c);
    if (!valid) {
        problem = "bad symbol name in -D " + definition;
        return false;
    }
    int32_t value = 1;
    if (equals != std::string::npos) {
        std::string reason;
        auto parsed = evaluate_constant(definition.substr(equals + 1), reason);
        if (!parsed) {
            problem = "bad value in -D " + definition + ": " + reason;
            return false;
        }
        value = *parsed;
    }
    options.defines.emplace_back(name, value);
    return true;
}

// Whether writing `output` would overwrite the file `source`, by name or
// through another name of the same regular file.
bool replaces(const std::string& output, const std::string& source) {
    if (output.empty() || output == "-") return false;
    if (output == source) return true;
    struct stat out, in;
    return stat(output.c_str(), &out) == 0 && stat(source.c_str(), &in) == 0 &&
           S_ISREG(in.st_mode) && out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

// The running program's file: /proc/self/exe where the host has it, else
// argv[0] as a path or as a name found on PATH. Empty if none is found.
std::string program_path(const char* argv0) {
    char resolved[PATH_MAX];
    if (realpath("/proc/self/exe", resolved)) return resolved;
    std::string name = argv0 ? argv0 : "";
    if (name.find('/') != std::string::npos)
        return realpath(name.c_str(), resolved) ? resolved : "";
    const char* search = std::getenv("PATH");
    std::string folders = search ? search : "";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0 && realpath(candidate.c_str(), resolved))
            return resolved;
        start = end + 1;
    }
    return "";
}

// The folder of os9defs.inc: at the same place relative to the program in
// the build tree and in an install (share/tavo beside bin/).
std::string definitions_folder(const char* argv0) {
    std::string program = program_path(argv0);
    size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    std::string folder = program.substr(0, slash + 1) + TAVO_ASM_SHARE;
    char resolved[PATH_MAX];
    struct stat info;
    if (!realpath(folder.c_str(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        return "";
    return resolved;
}

bool write_or_report(const std::string& path, std::string_view data) {
    if (write_output(path, data)) return true;
    std::fprintf(stderr, "tavo-asm: error: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    static const option long_options[] = {
        {"format", required_argument, nullptr, 'f'},  {"output", required_argument, nullptr, 'o'},
        {"listing", required_argument, nullptr, 'l'}, {"include", required_argument, nullptr, 'I'},
        {"define", required_argument, nullptr, 'D'},  {"depfile", required_argument, nullptr, 'M'},
        {"help", no_argument, nullptr, 'h'},          {"symbols", required_argument, nullptr, 's'},
        {nullptr, 0, nullptr, 0},
    };
    OutputFormat format = OutputFormat::IntelHex;
    std::string output, listing, depfile, symbols, problem;
    AssemblerOptions options;
    int option;
    while ((option = getopt_long(argc, argv, "f:o:l:I:D:M:s:h", long_options, nullptr)) != -1) {
        switch (option) {
        case 'f':
            if (auto chosen = output_format(optarg))
                format = *chosen;
            else
                return usage_error(std::string("unknown format '") + optarg +
                                   "' (bin, ihex, srec or os9)");
            break;
        case 'o': output = optarg; break;
        case 'l': listing = optarg; break;
        case 'I': options.include_dirs.emplace_back(optarg); break;
        case 'D':
            if (!add_define(options, optarg, problem)) return usage_error(problem);
            break;
        case 'M': depfile = optarg; break;
        case 's': symbols = optarg; break;
        case 'h': std::fputs(usage_text, stdout); return 0;
        default: std::fputs("Try 'tavo-asm --help'.\n", stderr); return 1;
        }
    }
    if (argc - optind != 1) return usage_error("one source file expected");
    std::string source = argv[optind];
    if (output.empty()) output = default_output(source, format);
    if (replaces(output, source)) return usage_error("the output would replace the source; use -o");
    if (replaces(listing, source)) return usage_error("the listing would replace the source");
    if (replaces(depfile, source)) return usage_error("the depfile would replace the source");
    if (replaces(symbols, source)) return usage_error("the symbol file would replace the source");
    if (std::string folder = definitions_folder(argv[0]); !folder.empty())
        options.include_dirs.push_back(folder);

    Assembler assembler(options);
    Assembly assembly = assembler.assemble_file(source);
    Rendered rendered;
    // The S0 header names the file; on standard output, the file it would have been.
    std::string header = base_name(output == "-" ? default_output(source, format) : output);
    if (assembly.ok()) rendered = render(assembly, format, source, header);
    if (rendered.error) assembly.errors.push_back(*rendered.error);
    for (const Diagnostic& diagnostic : assembly.warnings)
        std::fprintf(stderr, "%s\n", diagnostic.text().c_str());
    for (const Diagnostic& diagnostic : assembly.errors)
        std::fprintf(stderr, "%s\n", diagnostic.text().c_str());
    if (!assembly.ok()) return 1;

    if (!write_or_report(output, rendered.data)) return 1;
    if (!listing.empty() && !write_or_report(listing, assembly.listing)) return 1;
    if (!depfile.empty() && !write_or_report(depfile, dependency_rule(output, assembly.files)))
        return 1;
    if (!symbols.empty() && !write_or_report(symbols, symbol_file(assembly, format))) return 1;
    return 0;
}
