// tavo-asm: the command line around the assembler.
#include <fcntl.h>
#include <getopt.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/output.h"
#include "asm/output_files.h"
#include "asm/symbol_file.h"

namespace {

// Runs one assembly from the command line to the finished files. run() reads the options, settles
// the output names and refuses clashes with the source, then assembles and renders in memory.
// Diagnostics go to standard error, and files are written only when there are no errors and no
// output is an included file. The functions before run() either check and derive names or locate
// the folder of standard definitions. main() prepares the descriptors and signals first and passes
// run()'s status through finish(), which can still turn it into a failure.
const char usage_text[] =
    "usage: tavo-asm [options] source.asm\n"
    "Assembles Motorola-syntax 6809 source, in as many passes as it takes.\n"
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
    "      --pragma NAME[,NAME]   dialect switches (\"no\" + NAME turns one off):\n"
    "                             condundefzero   undefined symbols in IF... are 0\n"
    "                             nosymbolcase    symbols are not case-sensitive\n"
    "                             pcaspcr         label,PC means label,PCR\n"
    "                             noforwardrefmax forward references take the\n"
    "                                             shortest form (more passes)\n"
    "      --list-includes        list the lines of included files too\n"
    "  -h, --help                 show this help and exit\n"
    "      --version              show the version and exit\n"
    "\n"
    "An OS-9 module: INCLUDE os9defs.inc (found without -I) for the names of\n"
    "OS-9 (F$Exit, I$WritLn, Prgrm, Objct, ReEnt, StdOut, ...), put the module\n"
    "between MOD size,name,type+lang,attr+rev,start,storage and EMOD (the CRC),\n"
    "and assemble with -f os9:\n"
    "    tavo-asm -f os9 -o hello hello.asm\n"
    "\n"
    "The start address of Intel HEX and S-record output is END's operand, else\n"
    "the address of the first byte. Errors are reported as\n"
    "file:line: error: message; after an error no file is written and the exit\n"
    "status is 1. Every output is written, or none: a regular file is replaced\n"
    "only by a complete new one (written under a temporary name, then renamed)\n"
    "that keeps the old one's mode; a symbolic link is followed; a file with\n"
    "other hard links, a device or a FIFO is written as it is. An output may not\n"
    "be the source, a file it includes, or another output.\n";

// Returns the exit status, so that run() can report a mistake and leave in one statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "tavo-asm: error: %s\nTry 'tavo-asm --help'.\n", message.c_str());
    return 1;
}

std::string default_output(const std::string& source, OutputFormat format) {
    size_t slash = source.rfind('/');
    size_t dot = source.rfind('.');
    // A dot counts as the start of an extension only in the last path component: "src/prog.asm"
    // gives the stem "src/prog", but "dir.d/prog" is kept whole because its dot comes before the
    // slash.
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? source.substr(0, dot)
                           : source;
    switch (format) {
    case OutputFormat::Binary: return stem + ".bin";
    case OutputFormat::IntelHex: return stem + ".hex";
    case OutputFormat::SRecords: return stem + ".s19";
    case OutputFormat::Os9Modules: return stem;
    }
    // Reached only if format holds none of the values above; the switch has no default.
    return stem;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool add_define(AssemblerOptions& options, const std::string& definition, std::string& problem) {
    size_t equals = definition.find('=');
    // Without a '=' equals is npos, and substr then takes the whole definition as the name. With
    // several, the first one splits: "A=B=C" has the name "A".
    std::string name = definition.substr(0, equals);
    // The emptiness test must come before name[0] is read. A leading '.' is refused here although
    // the lexer accepts it at the start of an identifier.
    bool valid = !name.empty() && is_identifier_start(name[0]) && name[0] != '.';
    for (char c : name)
        valid = valid && is_identifier_char(c);
    if (!valid) {
        problem = "bad symbol name in -D " + definition;
        return false;
    }
    // Kept when no '=' is given, so "-D DEBUG" defines DEBUG as 1.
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

// Whether writing `output` would overwrite the file `input`, by name or
// through another name of the same regular file.
bool replaces(const std::string& output, const std::string& input) {
    // "-" is standard output, not a file of that name, so it cannot overwrite the input.
    if (output == "-") return false;
    // Equal names count even when the file does not exist yet, where the stat() calls below would
    // fail and give false.
    if (output == input) return true;
    struct stat out, in;
    // Device and inode numbers together identify a file, so a hard link or a symbolic link to the
    // input is found under its other name too.
    return stat(output.c_str(), &out) == 0 && stat(input.c_str(), &in) == 0 &&
           S_ISREG(in.st_mode) && out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

// The first output that is `input` or that another output is: a message,
// or "" when none is.
std::string clash(const std::vector<OutputFile>& outputs, const std::string& input,
                  const char* what) {
    for (size_t i = 0; i < outputs.size(); i++) {
        const OutputFile& output = outputs[i];
        if (replaces(output.path, input))
            return "the " + output.role + " '" + output.path + "' is " + what + " '" + input + "'";
        // Each output is compared with the earlier ones only, so every pair is looked at once and
        // no output is compared with itself.
        for (size_t j = 0; j < i; j++)
            if (same_file(outputs[j].path, output.path))
                return "the " + outputs[j].role + " '" + outputs[j].path + "' and the " +
                       output.role + " '" + output.path + "' are one file";
    }
    return "";
}

// A standard stream closed at the start stays closed for the program: its
// number is held by a descriptor that fails every write (or read), so that
// no output file takes it.
void hold_closed_streams() {
    // open() returns the lowest free number, so going upwards from 0 makes each new descriptor
    // land on the closed fd being handled. Downwards, with 0 and 2 both closed, the one meant for
    // 2 would land on 0.
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
}

// A failed write or flush of standard output or error is status 1, with
// one message (none for a reader that left the pipe).
int finish(int status) {
    // Output is buffered, so a full disk may show up only at this flush; ferror() also catches a
    // write that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Saved at once, because the fprintf() below may change errno before strerror() needs it.
        int code = errno;
        if (code != EPIPE) {
            std::fprintf(stderr, "tavo-asm: error: cannot write standard output: %s\n",
                         std::strerror(code));
            status = 1;
        }
    }
    // No message is possible when standard error itself fails, so the status alone tells.
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
    return status;
}

// The running program's file: /proc/self/exe where the host has it, else
// argv[0] as a path or as a name found on PATH. Empty if none is found.
std::string program_path(const char* argv0) {
    char resolved[PATH_MAX];
    if (realpath("/proc/self/exe", resolved)) return resolved;
    std::string name = argv0 ? argv0 : "";
    // A name with a slash is a path already and is not looked up on PATH, as in a shell.
    if (name.find('/') != std::string::npos)
        return realpath(name.c_str(), resolved) ? resolved : "";
    const char* search = std::getenv("PATH");
    std::string folders = search ? search : "";
    // The <= lets an empty last entry count. For PATH "/bin:" the first round takes "/bin" and
    // sets start to 5, which equals the size, so a second round sees the empty folder; start then
    // becomes 6 and the loop ends.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty PATH entry means the current directory.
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
    // The slash is kept, so TAVO_ASM_SHARE is a path relative to the program's own folder.
    // realpath() below resolves it and fails if nothing is there.
    std::string folder = program.substr(0, slash + 1) + TAVO_ASM_SHARE;
    char resolved[PATH_MAX];
    struct stat info;
    if (!realpath(folder.c_str(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        return "";
    return resolved;
}

// Values for options without a short letter start at 256, above any character code, so they cannot
// collide with the letters in the switch of run().
enum LongOnly { pragma_option = 256, list_includes_option, version_option };

int run(int argc, char** argv) {
    // With a null flag field getopt_long() returns the last field, so a long option and its short
    // letter reach the same case. The all-zero entry ends the table.
    static const option long_options[] = {
        {"format", required_argument, nullptr, 'f'},
        {"output", required_argument, nullptr, 'o'},
        {"listing", required_argument, nullptr, 'l'},
        {"include", required_argument, nullptr, 'I'},
        {"define", required_argument, nullptr, 'D'},
        {"depfile", required_argument, nullptr, 'M'},
        {"pragma", required_argument, nullptr, pragma_option},
        {"list-includes", no_argument, nullptr, list_includes_option},
        {"symbols", required_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, version_option},
        {nullptr, 0, nullptr, 0},
    };
    OutputFormat format = OutputFormat::IntelHex;
    std::string output, listing, depfile, symbols, problem;
    AssemblerOptions options;
    int option;
    // A ':' after a letter means that the option takes an argument, found in optarg.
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
        case pragma_option:
            if (!options.pragmas.apply(optarg, problem))
                return usage_error(problem + " (" + pragma_names() + ")");
            break;
        case list_includes_option: options.list_includes = true; break;
        // Leaves at once, so later options are not read and no source file is needed.
        case 'h': std::fputs(usage_text, stdout); return 0;
        case version_option: std::printf("tavo-asm %s\n", TAVO_VERSION); return 0;
        // getopt_long() has already printed what is wrong with the option; only the hint is added.
        default: std::fputs("Try 'tavo-asm --help'.\n", stderr); return 1;
        }
    }
    // optind is the index of the first argument that is not an option, so exactly one must remain.
    if (argc - optind != 1) return usage_error("one source file expected");
    std::string source = argv[optind];
    bool output_named = !output.empty();
    // Waits until all options are read, since a -f after other options still changes the
    // extension.
    if (!output_named) output = default_output(source, format);
    // Happens when the source already has the default name, such as prog.bin with -f bin, or a
    // source without extension with -f os9. Tested before clash(), whose message would not mention
    // -o.
    if (!output_named && replaces(output, source))
        return usage_error("the output's default name '" + output +
                           "' is the source; name the output with -o");
    // The role strings do double duty: they appear in messages and select each file's data further
    // down, so both places must use the same words.
    std::vector<OutputFile> outputs = {{"output", output, ""}};
    if (!listing.empty()) outputs.push_back({"listing", listing, ""});
    if (!depfile.empty()) outputs.push_back({"depfile", depfile, ""});
    if (!symbols.empty()) outputs.push_back({"symbol file", symbols, ""});
    // This check needs names only, so it is made before any assembling.
    if (std::string message = clash(outputs, source, "the source"); !message.empty())
        return usage_error(message);
    // Added after the -I folders to keep the search order promised in the help text. It must be in
    // options before the Assembler is constructed from them.
    if (std::string folder = definitions_folder(argv[0]); !folder.empty())
        options.include_dirs.push_back(folder);

    Assembler assembler(options);
    Assembly assembly = assembler.assemble_file(source);
    Rendered rendered;
    // The S0 header names the file; on standard output, the file it would have been.
    std::string header = base_name(output == "-" ? default_output(source, format) : output);
    if (assembly.ok()) rendered = render(assembly, format, source, header);
    // A rendering error joins the list before it is printed and before ok() is asked again, so it
    // is reported like an error in the source.
    if (rendered.error) assembly.errors.push_back(*rendered.error);
    for (const Diagnostic& diagnostic : assembly.warnings)
        std::fprintf(stderr, "%s\n", diagnostic.text().c_str());
    for (const Diagnostic& diagnostic : assembly.errors)
        std::fprintf(stderr, "%s\n", diagnostic.text().c_str());
    // Warnings alone do not stop here; with an error the function returns before any output is
    // touched.
    if (!assembly.ok()) return 1;

    // Which files are included is known only after assembling, so this second clash check comes
    // late, but still before the first write.
    for (size_t i = 1; i < assembly.files.size(); i++)
        if (std::string message = clash(outputs, assembly.files[i], "the included file");
            !message.empty()) {
            std::fprintf(stderr, "tavo-asm: error: %s\n", message.c_str());
            return 1;
        }
    // The contents are chosen by role, and the last branch is the depfile. A new kind of output
    // needs its own branch, or it would receive the make rule.
    for (OutputFile& file : outputs)
        file.data = file.role == "output"    ? rendered.data
                    : file.role == "listing"     ? assembly.listing
                    : file.role == "symbol file" ? symbol_file(assembly, format)
                                                 : dependency_rule(output, assembly.files);
    // All outputs go in one call, which is what allows them to be written together or not at all.
    if (!write_outputs(outputs, problem)) {
        std::fprintf(stderr, "tavo-asm: error: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before anything opens a file, or that file could take the number of a closed
    // standard stream and receive the program's messages.
    hold_closed_streams();
    // A file size limit is then a write error (EFBIG), reported and cleaned
    // up, not the end of the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // finish() runs after run() has returned on any path, so text from --help and --version is
    // flushed and checked as well.
    return finish(run(argc, argv));
}
