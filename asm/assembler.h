// tavo-asm: a multi-pass assembler for Motorola-syntax 6809 source. Source
// text goes in; the bytes (as address segments and OS-9 modules), the
// listing and the errors come out. Writing files is left to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "asm/expression.h"
#include "asm/instruction_table.h"
#include "asm/pragmas.h"

struct SourceLocation {
    std::string file;
    int line = 0; // 0: the file as a whole
};

struct Diagnostic {
    SourceLocation where;
    std::string message;
    bool warning = false;
    // "file:line: error: message" (or "warning:"), with every byte outside
    // printable ASCII shown as \xNN: a message may quote a binary file.
    std::string text() const;
};

// The text with each byte outside $20-$7E written as \xNN.
std::string escaped_text(std::string_view text);

// Bytes at consecutive addresses.
struct Segment {
    uint16_t address = 0;
    std::vector<uint8_t> bytes;
};

// Four hexadecimal digits, or eight for a value outside 0-$FFFF.
std::string hex_digits(int32_t value);

// The lines of a text, without their LF or CR LF ends.
std::vector<std::string> split_lines(std::string_view text);

// What reading a source or include file came to; `problem` says why it
// failed ("No such file or directory", "not a regular file or FIFO").
struct FileRead {
    enum Status : uint8_t { Read, Missing, Failed } status = Read;
    std::string problem;
};
using FileReader = std::function<FileRead(const std::string& path, std::string& contents)>;
// Reads a regular file or a FIFO, nothing else (a device such as /dev/zero
// would never end). Stops after a line longer than `max_line_length`: the
// assembler reports that line, and the rest is not needed.
FileRead read_host_file(const std::string& path, std::string& contents);

constexpr size_t max_line_length = 65536;
constexpr size_t max_source_size = 64u << 20;

struct AssemblerOptions {
    std::vector<std::string> include_dirs; // searched after the including file's folder
    std::vector<std::pair<std::string, int32_t>> defines; // symbols known before the first line
    FileReader read_file = read_host_file;
    Pragmas pragmas;            // at the first line of every pass
    bool list_includes = false; // list the lines of included files too
    // Lines one pass may assemble, counting every include and expansion:
    // an INCLUDE or a macro that repeats itself ends with a message.
    size_t max_lines_per_pass = 1000000;
    // Bytes one pass may emit, every ORG counted: 16 MiB.
    size_t max_bytes_per_pass = 16u << 20;
};

struct Assembly {
    std::vector<Diagnostic> errors;
    std::vector<Diagnostic> warnings;             // reported, but the output is written
    std::vector<Segment> segments;                // every byte, in source order
    std::vector<std::vector<uint8_t>> modules;    // each MOD ... EMOD block
    std::optional<SourceLocation> outside_module; // first line that emitted a byte outside a module
    std::optional<uint16_t> end_address;          // END's operand
    std::string listing;
    std::vector<std::string> files; // the source and every file it included
    int passes = 0;                 // passes it took for every size and value to settle
    std::vector<std::pair<std::string, int32_t>> symbols; // the global ones, final values

    bool ok() const { return errors.empty(); }
    // END's operand, else the address of the first byte, else 0.
    uint16_t start_address() const;
};

class Assembler : private SymbolSource {
public:
    explicit Assembler(AssemblerOptions options = {});

    Assembly assemble(std::string_view text, const std::string& file_name = "source.asm");
    Assembly assemble_file(const std::string& path);

private:
    struct Symbol {
        std::string name; // as written where it was defined
        int32_t value = 0;
        bool known = true; // its value had no forward reference
        bool defined_this_pass = false;
        bool variable = false;   // SET: may be given new values
        bool predefined = false; // from the options: defined in every pass
        std::string unresolved;  // why its definition could not be evaluated
    };
    struct Statement {
        std::string label;
        bool label_in_column_one = false; // without a colon
        std::string operation;            // upper case
        std::string_view operand;
    };
    struct Condition {
        bool parent_active;
        bool taken; // the condition's branch is the IF part
        bool in_else;
        SourceLocation where;
    };
    struct Macro {
        std::vector<std::string> body;
        SourceLocation where;
    };
    struct ListingLine {
        std::optional<int32_t> address;
        std::optional<int32_t> value; // EQU and SET
        std::vector<uint8_t> bytes;
        bool written = false;
    };
    // The size chosen for one operand whose form depends on a value.
    struct SizeChoice {
        int size;
        int floor;  // grown once: never smaller again, so that passes end
        int32_t pc; // where the operand's instruction was
    };
    // Where symbol() is asked: an undefined symbol is 0 in a condition
    // (with condundefzero) and leaves a definition unresolved.
    enum class Context : uint8_t { Operand, Condition, Definition };
    using Directive = void (Assembler::*)(const Statement&);
    struct DirectiveInfo {
        Directive handler;
        bool defines_own_label; // else the label gets the address at the line's start
    };

    // assembler.cpp: passes, lines, symbols, emission, listing
    void run_pass(int pass, const std::vector<std::string>& lines, const std::string& file);
    void assemble_lines(const std::vector<std::string>& lines, const std::string& file,
                        const std::optional<SourceLocation>& macro_call,
                        const std::string& macro_name);
    void assemble_line(std::string_view text);
    static Statement split_statement(std::string_view text);
    void execute(const Statement& statement);
    void skip_inactive(const Statement& statement);
    bool active() const; // not inside a false conditional
    void finish_pass();
    // Every symbol defined in the pass: its key, value and whether it resolved.
    std::vector<std::tuple<std::string, int32_t, bool>> symbol_state() const;
    bool reporting() const { return pass_ >= 2; } // errors, bytes and listing are kept
    // The size of an operand form: `needed` where the value is known (or,
    // with noforwardrefmax after the first pass, estimated from the last
    // pass), else `longest`.
    int operand_size(bool known, int needed, int longest);
    // The size the next operand_size() call had in the last pass, 0 if none.
    int previous_size() const { return size_index_ < sizes_.size() ? sizes_[size_index_].size : 0; }
    // Where that operand's instruction was in the last pass (else here).
    int32_t previous_pc() const {
        return size_index_ < sizes_.size() ? sizes_[size_index_].pc : pc_;
    }

    void error(const std::string& message);
    void warning(const std::string& message);
    void check_operand_consumed(TokenStream& tokens);
    Value evaluate(std::string_view operand);
    Value evaluate_in(Context context, std::string_view operand);
    Value expression(TokenStream& tokens);
    uint8_t byte_value(Value value);
    uint16_t word_value(Value value);
    uint16_t offset_word(Value value); // a 16-bit indexed offset
    int32_t known_value(Value value, const char* what);

    Value symbol(const std::string& name) override;
    Value current_address() override { return {pc_, true}; }
    Value data_counter() override { return {in_module_ ? data_counter_ : pc_, true}; }
    std::string symbol_key(const std::string& name) const;
    std::string folded(const std::string& name) const; // upper case with nosymbolcase
    Symbol* find_symbol(const std::string& name);
    // `global`: a .NAME constant (EQU, SET) that belongs to no routine.
    void define(const std::string& name, Value value, bool variable, bool global = false,
                const std::string& unresolved = "");
    void define_label_here(const std::string& name);
    void define_storage_label(const std::string& name, int32_t address);
    bool is_defined(const std::string& name);

    void emit(uint8_t byte);
    void emit_word(uint16_t word);
    void emit_opcode(uint16_t code);

    void list_line(std::string_view text);
    void list_symbols();

    // instructions.cpp: the operand forms of the instruction set
    void assemble_instruction(const Instruction& instruction, std::string_view operand);
    void assemble_memory_operand(const Instruction& instruction, TokenStream& tokens);
    void assemble_indexed(uint16_t code, TokenStream& tokens);
    void assemble_branch(uint16_t code, bool long_branch, TokenStream& tokens);
    void assemble_register_list(const Instruction& instruction, TokenStream& tokens);
    void assemble_register_pair(uint16_t code, TokenStream& tokens);

    // directives.cpp: the directive table, origins, symbols, data,
    // conditional assembly, INCLUDE
    static const std::map<std::string, DirectiveInfo>& directives();
    void directive_org(const Statement& s);
    void directive_equ(const Statement& s);
    void directive_set(const Statement& s);
    void directive_rmb(const Statement& s);
    void directive_fcb(const Statement& s);
    void directive_fdb(const Statement& s);
    void directive_fcc(const Statement& s);
    void directive_fcs(const Statement& s);
    void directive_zmb(const Statement& s);
    void directive_fill(const Statement& s);
    void directive_setdp(const Statement& s);
    void directive_end(const Statement& s);
    void directive_include(const Statement& s);
    void directive_if(const Statement& s);
    void directive_ifdef(const Statement& s);
    void directive_ifp1(const Statement& s);
    void directive_else(const Statement& s);
    void directive_endc(const Statement& s);
    void directive_ignored(const Statement& s);
    void directive_pragma(const Statement& s);
    void define_constant(const Statement& s, bool variable); // EQU and SET
    std::optional<std::string> delimited_string(std::string_view operand);

    // macros.cpp
    void directive_macro(const Statement& s);
    void directive_endm(const Statement& s);
    void expand_macro(const std::string& name, const Macro& macro, std::string_view operand);

    // modules.cpp: OS-9 modules
    void directive_mod(const Statement& s);
    void directive_emod(const Statement& s);
    void directive_os9(const Statement& s);

    AssemblerOptions options_;
    const InstructionTable& instructions_ = InstructionTable::instance();
    std::map<std::string, std::vector<std::string>> file_cache_; // path -> lines

    // State over all passes
    std::map<std::string, Symbol> symbols_;
    Assembly result_;
    std::vector<SizeChoice> sizes_; // by the order of the operands in a pass

    // State of one pass
    int pass_ = 1;
    int32_t pc_ = 0;           // the code location counter '*'
    int32_t data_counter_ = 0; // '.' inside a module
    uint8_t direct_page_ = 0;
    bool direct_page_declared_ = false; // a SETDP was seen
    std::string scope_;                 // the last non-local label
    int block_ = 0;                     // of the labels with '@' or '?'
    int blocks_ = 0;                    // blocks begun in this pass
    Pragmas pragmas_;
    size_t size_index_ = 0;
    size_t lines_in_pass_ = 0; // of every file and expansion
    size_t bytes_in_pass_ = 0;
    bool sizes_changed_ = false;
    bool stopped_ = false;   // too many errors, or more lines or bytes than a pass may have
    bool unsettled_ = false; // a definition used above it did not resolve last pass
    Context context_ = Context::Operand;
    std::string deferred_; // why the definition being evaluated cannot be
    bool ended_ = false;
    int include_depth_ = 0;
    int macro_depth_ = 0;
    int macro_expansions_ = 0;
    size_t expansion_bytes_ = 0; // of the expansions being assembled
    std::vector<Condition> conditions_;
    std::map<std::string, Macro> macros_;                    // by upper-case name
    std::optional<std::pair<std::string, Macro>> recording_; // a MACRO body being read
    bool in_module_ = false;
    SourceLocation module_start_;
    int32_t module_size_field_ = 0;
    std::vector<uint8_t> module_bytes_;
    std::vector<std::string> current_file_; // the stack of files being read

    // State of one line
    SourceLocation location_;
    std::string macro_name_; // non-empty inside an expansion
    bool line_failed_ = false;
    ListingLine listing_;
    std::string_view line_text_;
    bool listing_expansion_ = false;
};
