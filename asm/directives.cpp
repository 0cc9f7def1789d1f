// Pseudo-operations: the directive table, origins and symbols, data,
// conditional assembly and INCLUDE.
#include <algorithm>
#include <string>

#include "asm/assembler.h"

namespace {

// The trailing slash is kept so that a name can be appended directly: "src/main.asm" gives "src/".
// A path without a slash gives "", which leaves the included name as it was written.
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// INCLUDE's operand: "name" or a name up to the first blank.
std::string include_name(std::string_view operand) {
    // An opening quote without a closing one gives an empty name, which directive_include reports
    // as a missing file name.
    if (!operand.empty() && operand[0] == '"') {
        size_t end = operand.find('"', 1);
        return end == std::string_view::npos ? "" : std::string(operand.substr(1, end - 1));
    }
    size_t end = 0;
    while (end < operand.size() && !is_blank(operand[end]))
        end++;
    return std::string(operand.substr(0, end));
}

} // namespace

// Maps an operation to its handler and a flag. The flag is set for ORG, EQU, SET and RMB, whose
// handlers place the statement's label themselves. Names that share a handler are told apart by
// s.operation, which directive_if and directive_ifdef compare with the upper-case spellings used
// as keys here.
const std::map<std::string, Assembler::DirectiveInfo>& Assembler::directives() {
    static const std::map<std::string, DirectiveInfo> table = {
        {"ORG", {&Assembler::directive_org, true}},
        {"EQU", {&Assembler::directive_equ, true}},
        {"SET", {&Assembler::directive_set, true}},
        {"RMB", {&Assembler::directive_rmb, true}},
        {"FCB", {&Assembler::directive_fcb, false}},
        {"FDB", {&Assembler::directive_fdb, false}},
        {"FCC", {&Assembler::directive_fcc, false}},
        {"FCS", {&Assembler::directive_fcs, false}},
        {"ZMB", {&Assembler::directive_zmb, false}},
        {"FILL", {&Assembler::directive_fill, false}},
        {"SETDP", {&Assembler::directive_setdp, false}},
        {"END", {&Assembler::directive_end, false}},
        {"INCLUDE", {&Assembler::directive_include, false}},
        {"USE", {&Assembler::directive_include, false}},
        {"IF", {&Assembler::directive_if, false}},
        {"IFNE", {&Assembler::directive_if, false}},
        {"IFEQ", {&Assembler::directive_if, false}},
        {"IFGT", {&Assembler::directive_if, false}},
        {"IFGE", {&Assembler::directive_if, false}},
        {"IFLT", {&Assembler::directive_if, false}},
        {"IFLE", {&Assembler::directive_if, false}},
        {"IFDEF", {&Assembler::directive_ifdef, false}},
        {"IFP1", {&Assembler::directive_ifp1, false}},
        {"IFNDEF", {&Assembler::directive_ifdef, false}},
        {"ELSE", {&Assembler::directive_else, false}},
        {"ENDC", {&Assembler::directive_endc, false}},
        {"ENDIF", {&Assembler::directive_endc, false}},
        {"MACRO", {&Assembler::directive_macro, true}},
        {"ENDM", {&Assembler::directive_endm, false}},
        {"MOD", {&Assembler::directive_mod, true}},
        {"EMOD", {&Assembler::directive_emod, false}},
        {"OS9", {&Assembler::directive_os9, false}},
        // Listing and title controls: accepted, without effect.
        {"NAM", {&Assembler::directive_ignored, false}},
        {"TTL", {&Assembler::directive_ignored, false}},
        {"PAG", {&Assembler::directive_ignored, false}},
        {"PAGE", {&Assembler::directive_ignored, false}},
        {"SPC", {&Assembler::directive_ignored, false}},
        {"OPT", {&Assembler::directive_ignored, false}},
        {"PRAGMA", {&Assembler::directive_pragma, false}},
    };
    return table;
}

// Inside a module ORG and RMB work on the data counter: the module's code
// is position-independent, its variables are offsets in the data area.
void Assembler::directive_org(const Statement& s) {
    // An origin must be a real address, so the top of the range is $FFFF; the size limits of RMB,
    // ZMB and FILL go one higher, to 65536.
    int32_t address = known_value(evaluate(s.operand), "ORG's address");
    if (address < 0 || address > 0xFFFF) {
        error("ORG address out of range: " + std::to_string(address));
        return;
    }
    if (in_module_) {
        data_counter_ = address;
        define_storage_label(s.label, address);
    } else {
        // pc_ moves first because define_label_here is given no address: the label has to name the
        // new origin, not the place the code had reached before.
        pc_ = address;
        if (!s.label.empty()) define_label_here(s.label);
    }
}

// EQU and SET share define_constant and differ only in the flag that ends up as define()'s
// "variable" argument.
void Assembler::directive_equ(const Statement& s) {
    define_constant(s, false);
}

void Assembler::directive_set(const Statement& s) {
    define_constant(s, true);
}

// A definition that uses a symbol defined nowhere (say, a label in a
// conditional that is off) is only a warning here: the name is left
// without a value, and an error is reported where it is used. A .NAME
// constant is global, not the last label's.
void Assembler::define_constant(const Statement& s, bool variable) {
    // Must be emptied before the evaluation: whatever it holds afterwards is taken as the
    // unresolved part of this definition, so a leftover from an earlier line would cause a false
    // warning.
    deferred_.clear();
    Value value = evaluate_in(Context::Definition, s.operand);
    if (s.label.empty()) {
        error(s.operation + " needs a label");
        return;
    }
    if (!deferred_.empty())
        warning("'" + s.label + "' has no value: " + deferred_ + " (an error where it is used)");
    // Reading label[0] relies on the empty label having returned above. The symbol is defined even
    // when deferred_ is set, and the reason travels with it.
    define(s.label, value, variable, s.label[0] == '.', deferred_);
    listing_.value = value.value;
}

// Reserves space by moving a counter, without emitting a byte.
void Assembler::directive_rmb(const Statement& s) {
    int32_t count = known_value(evaluate(s.operand), "RMB's count");
    if (count < 0 || count > 0x10000) {
        error("RMB count out of range: " + std::to_string(count));
        return;
    }
    // A reference, so that the label and the advance use the same counter. The label is defined
    // before the advance and names the first reserved byte: with the counter at $0010, RMB 4 puts
    // the label at $0010 and leaves the counter at $0014.
    int32_t& counter = in_module_ ? data_counter_ : pc_;
    define_storage_label(s.label, counter);
    counter += count;
    // A counter of exactly $10000 is accepted, since it only means that the last byte used was
    // $FFFF: from $FFF0, RMB 16 passes and RMB 17 is an error.
    if (counter > 0x10000) error("RMB beyond $FFFF");
}

// Emits one byte per comma-separated expression. The body runs before the test, so an empty
// operand reaches the expression parser and fails there as a missing expression. A syntax error
// ends the loop, but the byte for that expression has been emitted by then.
void Assembler::directive_fcb(const Statement& s) {
    TokenStream tokens(s.operand);
    do
        emit(byte_value(expression(tokens)));
    while (!tokens.failed() && tokens.accept(","));
    check_operand_consumed(tokens);
}

// Same loop as FCB, with a 16-bit word for each expression.
void Assembler::directive_fdb(const Statement& s) {
    TokenStream tokens(s.operand);
    do
        emit_word(word_value(expression(tokens)));
    while (!tokens.failed() && tokens.accept(","));
    check_operand_consumed(tokens);
}

// The text between the operand's first character and its next occurrence.
std::optional<std::string> Assembler::delimited_string(std::string_view operand) {
    if (operand.empty()) {
        error("missing string");
        return std::nullopt;
    }
    char delimiter = operand[0];
    // The search starts at 1 to skip the opening delimiter. There is no escape, so the text cannot
    // contain its own delimiter; another one has to be chosen. /AB/ gives AB, and // gives an
    // empty string.
    size_t end = operand.find(delimiter, 1);
    if (end == std::string_view::npos) {
        error(std::string("missing closing ") + delimiter);
        return std::nullopt;
    }
    // Only a blank, a ';' or the end may follow the closing delimiter. /AB/C is rejected rather
    // than having its C taken for a comment.
    if (end + 1 < operand.size() && !is_blank(operand[end + 1]) && operand[end + 1] != ';') {
        error(std::string("unexpected '") + operand[end + 1] + "' after the string");
        return std::nullopt;
    }
    return std::string(operand.substr(1, end - 1));
}

void Assembler::directive_fcc(const Statement& s) {
    if (auto text = delimited_string(s.operand))
        for (char c : *text)
            emit(static_cast<uint8_t>(c));
}

// Marks the end of the string by setting bit 7 of its last character: /AB/ gives $41 $C2.
void Assembler::directive_fcs(const Statement& s) {
    auto text = delimited_string(s.operand);
    if (!text) return;
    // An empty string has no last character to carry the end mark, so it is an error here, while
    // FCC accepts it and emits nothing.
    if (text->empty()) {
        error("FCS needs at least one character");
        return;
    }
    for (size_t i = 0; i < text->size(); i++)
        emit(static_cast<uint8_t>((*text)[i]) | (i + 1 == text->size() ? 0x80 : 0));
}

// The count is checked before the loop, so a bad one emits nothing. 65536, the whole address
// space, is still allowed.
void Assembler::directive_zmb(const Statement& s) {
    int32_t count = known_value(evaluate(s.operand), "ZMB's count");
    if (count < 0 || count > 0x10000) {
        error("ZMB count out of range: " + std::to_string(count));
        return;
    }
    for (int32_t i = 0; i < count; i++)
        emit(0);
}

// The value comes first and the count second: FILL $FF,3 emits three bytes of $FF.
void Assembler::directive_fill(const Statement& s) {
    TokenStream tokens(s.operand);
    Value value = expression(tokens);
    if (!tokens.accept(",")) tokens.fail("FILL needs value,count");
    Value count_value = expression(tokens);
    check_operand_consumed(tokens);
    // The count and the value are converted only after the whole operand has parsed, because a
    // failed expression returns a placeholder 0.
    if (tokens.failed()) return;
    int32_t count = known_value(count_value, "FILL's count");
    if (count < 0 || count > 0x10000) {
        error("FILL count out of range: " + std::to_string(count));
        return;
    }
    uint8_t byte = byte_value(value);
    for (int32_t i = 0; i < count; i++)
        emit(byte);
}

// Tells the assembler which page DP points to; no code is generated. direct_page_ steers the
// choice between direct and extended form in assemble_memory_operand, and the declared flag
// enables its warning about '<' addresses outside that page.
void Assembler::directive_setdp(const Statement& s) {
    int32_t page = known_value(evaluate(s.operand), "SETDP's page");
    if (page < 0 || page > 0xFF) {
        error("SETDP page out of range: " + std::to_string(page));
        return;
    }
    direct_page_ = static_cast<uint8_t>(page);
    direct_page_declared_ = true;
}

// The operand is optional: without one result_.end_address keeps the value it had, while ended_ is
// set either way.
void Assembler::directive_end(const Statement& s) {
    if (!s.operand.empty()) result_.end_address = word_value(evaluate(s.operand));
    ended_ = true;
}

void Assembler::directive_include(const Statement& s) {
    std::string name = include_name(s.operand);
    if (name.empty()) {
        error("missing file name");
        return;
    }
    // Each INCLUDE recurses through assemble_lines, so a file that includes itself must end in
    // this error and not in endless recursion.
    if (include_depth_ >= 16) {
        error("INCLUDE nested too deeply");
        return;
    }
    // Search order: the directory of the file being assembled, then the include_dirs in their
    // given order. An absolute name is tried only as it stands.
    std::vector<std::string> candidates;
    if (name[0] == '/') {
        candidates.push_back(name);
    } else {
        candidates.push_back(directory_of(current_file_.back()) + name);
        for (const std::string& folder : options_.include_dirs)
            candidates.push_back(folder + "/" + name);
    }
    // Will point into file_cache_ and stays in use during the nested assembly, so the cache must
    // keep its entries in place while inner INCLUDEs add more.
    const std::vector<std::string>* lines = nullptr;
    std::string path;
    for (const std::string& candidate : candidates) {
        if (auto cached = file_cache_.find(candidate); cached != file_cache_.end()) {
            lines = &cached->second;
        } else {
            std::string text;
            FileRead read = options_.read_file(candidate, text);
            // A file that cannot be read stops the search, so a file of the same name in a later
            // folder does not quietly take its place. A status other than Failed or Read moves on
            // to the next candidate.
            if (read.status == FileRead::Failed) {
                error("cannot read include file '" + candidate + "': " + read.problem);
                return;
            }
            if (read.status == FileRead::Read)
                lines = &(file_cache_[candidate] = split_lines(text));
        }
        if (lines) {
            path = candidate;
            break;
        }
    }
    if (!lines) {
        error("cannot open include file '" + name + "'");
        return;
    }
    // A file included several times is entered in the result once.
    if (reporting() &&
        std::find(result_.files.begin(), result_.files.end(), path) == result_.files.end())
        result_.files.push_back(path);
    // The INCLUDE line is listed before the recursion, so that it comes ahead of the included
    // lines.
    list_line(line_text_);
    include_depth_++;
    current_file_.push_back(path);
    // The new block number comes from the running count blocks_. The outer number is put back
    // afterwards, so '@' labels before and after the INCLUDE line belong to the same block.
    int outer_block = block_; // the file's '@' labels are its own
    block_ = ++blocks_;
    assemble_lines(*lines, path, std::nullopt, "");
    block_ = outer_block;
    current_file_.pop_back();
    include_depth_--;
}

// Compares the operand with zero: IFGT 3-5 evaluates to -2 and is not taken. An entry is pushed
// even when the operand is in error, because the matching ENDC will pop one.
void Assembler::directive_if(const Statement& s) {
    Value value = evaluate_in(Context::Condition, s.operand);
    int32_t x = known_value(value, "a condition");
    const std::string& op = s.operation;
    bool taken = op == "IFEQ"   ? x == 0
                 : op == "IFGT" ? x > 0
                 : op == "IFGE" ? x >= 0
                 : op == "IFLT" ? x < 0
                 : op == "IFLE" ? x <= 0
                                : x != 0; // IF, IFNE
    conditions_.push_back({true, taken, false, location_});
}

void Assembler::directive_ifdef(const Statement& s) {
    TokenStream tokens(s.operand);
    const Token& name = tokens.next();
    // A lone "." is the data counter and not a symbol, although the lexer delivers it as an
    // identifier.
    if (name.kind != TokenKind::Identifier || name.text == ".")
        tokens.fail(s.operation + " needs a symbol name");
    std::string symbol_name = name.text;
    check_operand_consumed(tokens);
    // After a syntax error the name counts as undefined: IFDEF is then not taken and IFNDEF is.
    // The entry is still pushed to keep ENDC paired.
    bool defined = !tokens.failed() && is_defined(symbol_name);
    conditions_.push_back({true, s.operation == "IFDEF" ? defined : !defined, false, location_});
}

// IFP1 guards definitions meant for pass 1 only in other assemblers; here
// every pass needs them, so its lines are assembled in both.
void Assembler::directive_ifp1(const Statement&) {
    conditions_.push_back({true, true, false, location_});
}

// Only in_else changes; the stored result of the condition stays as the IF left it. A second ELSE
// is reported and leaves the entry alone.
void Assembler::directive_else(const Statement&) {
    if (conditions_.empty())
        error("ELSE without IF");
    else if (conditions_.back().in_else)
        error("second ELSE for one IF");
    else
        conditions_.back().in_else = true;
}

// Serves ENDC and ENDIF; s.operation puts the spelling used into the message.
void Assembler::directive_endc(const Statement& s) {
    if (conditions_.empty())
        error(s.operation + " without IF");
    else
        conditions_.pop_back();
}

void Assembler::directive_ignored(const Statement&) {}

void Assembler::directive_pragma(const Statement& s) {
    // The list ends at the first blank or ';', and the rest is comment. Without either,
    // find_first_of returns npos and substr takes the whole operand.
    std::string_view list = s.operand.substr(0, s.operand.find_first_of(" \t;"));
    std::string problem;
    if (list.empty())
        error("PRAGMA needs a name");
    else if (!pragmas_.apply(list, problem))
        error(problem + " (" + pragma_names() + ")");
}
