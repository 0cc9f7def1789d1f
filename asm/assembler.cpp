// The passes. Pass 1 learns the symbols' values; every later pass produces
// the bytes, the listing and the error messages, and the last one's are the
// result. A pass is the last when it ends with the values and operand sizes
// the pass before it ended with. Without noforwardrefmax a size depends
// only on values known at that point of the pass (a forward reference
// takes the long form), so two passes are enough unless definitions refer
// forward to one another; with it a forward reference is sized from the
// last pass's value, and sizes shrink until they settle.
#include "asm/assembler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reaching pass 50 with sizes or values still moving ends the work with an error. A pass that
// settles exactly at this number still counts as a success, because assemble() tests for that
// first.
constexpr int max_passes = 50;
// The list can hold one entry more than this: 100 messages and then the closing "too many errors".
constexpr size_t max_errors = 100;

bool is_block_local(std::string_view name) {
    return name.find_first_of("@?") != std::string_view::npos;
}

bool is_all_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return is_blank(c) || c == '\r'; });
}

// The empty test comes first because label[0] is read after it, and symbol_key() later reads
// name[0] in the same way. A lone '.' is refused because it stands for the data counter in
// expressions.
bool is_valid_label(const std::string& label) {
    if (label.empty() || label == "." || !is_identifier_start(label[0])) return false;
    return std::all_of(label.begin(), label.end(), is_identifier_char);
}

} // namespace

// The cast shows a negative value in two's complement: -1 gives FFFFFFFF, 65536 gives 00010000,
// and 10 gives 000A.
std::string hex_digits(int32_t value) {
    char text[16];
    if (value >= 0 && value <= 0xFFFF)
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    else
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// A final LF does not begin another line: "a\n\nb\n" gives "a", "" and "b", and an empty text
// gives no lines. Empty lines must be kept, since line numbers are counted from the index and a
// blank line ends a label block.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::string escaped_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Plain char may be signed. Without this cast a byte such as $E9 would fail both range
        // tests as a negative number and print as FFFFFFE9, cut short by the small buffer.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    return out;
}

std::string Diagnostic::text() const {
    std::string text = where.file;
    if (where.line > 0) text += ":" + std::to_string(where.line);
    return escaped_text(text + (warning ? ": warning: " : ": error: ") + message);
}

// The type is tested on the open descriptor, so the file tested is the file read. After a failure
// contents may hold a part of the text, or whatever the caller had in it, so the status must be
// looked at first.
FileRead read_host_file(const std::string& path, std::string& contents) {
    auto failure = [](int code) {
        return FileRead{code == ENOENT ? FileRead::Missing : FileRead::Failed, std::strerror(code)};
    };
    // A terminal could be opened here before its type is known, and O_NOCTTY keeps it from
    // becoming the controlling terminal. Opening a FIFO waits until some process opens it for
    // writing.
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        // close() may change errno, so the code is saved before it.
        int code = errno;
        close(fd);
        return failure(code);
    }
    // A folder is not the file: an INCLUDE looks further.
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        close(fd);
        if (S_ISDIR(info.st_mode)) return {FileRead::Missing, std::strerror(EISDIR)};
        return {FileRead::Failed, "not a regular file or FIFO"};
    }
    contents.clear();
    FileRead result;
    size_t line_start = 0;
    char buffer[16384];
    for (;;) {
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            result = failure(errno);
            break;
        }
        if (count == 0) break;
        size_t before = contents.size();
        contents.append(buffer, static_cast<size_t>(count));
        // The search may find an LF from an earlier chunk, which line_start already accounts for;
        // only one inside the new chunk moves it. What follows line_start is the unfinished last
        // line.
        size_t newline = contents.rfind('\n');
        if (newline != std::string::npos && newline >= before) line_start = newline + 1;
        // The status stays Read on this way out, so the text reaches assemble_line(), which gives
        // the error with the right line number.
        if (contents.size() - line_start > max_line_length) break; // reported at that line
        if (contents.size() > max_source_size) {
            result = {FileRead::Failed, "larger than 64 MiB"};
            break;
        }
    }
    close(fd);
    return result;
}

// Segments are in source order, so without an END operand this is the address of the first byte
// emitted, not the lowest one. With ORG $2000 before ORG $1000 and bytes after both, the result is
// $2000.
uint16_t Assembly::start_address() const {
    if (end_address) return *end_address;
    for (const Segment& segment : segments)
        if (!segment.bytes.empty()) return segment.address;
    return 0;
}

Assembler::Assembler(AssemblerOptions options) : options_(std::move(options)) {}

Assembly Assembler::assemble_file(const std::string& path) {
    std::string text;
    FileRead read = options_.read_file(path, text);
    if (read.status != FileRead::Read) {
        Assembly failed;
        failed.errors.push_back({{path, 0}, "cannot read: " + read.problem});
        return failed;
    }
    return assemble(text, path);
}

// Symbols, sizes and cached files live through all the passes of one call and are cleared here, so
// one Assembler can assemble several sources in turn.
Assembly Assembler::assemble(std::string_view text, const std::string& file_name) {
    result_ = Assembly{};
    symbols_.clear();
    file_cache_.clear();
    sizes_.clear();
    pragmas_ = options_.pragmas;
    for (const auto& [name, value] : options_.defines) {
        Symbol& symbol = symbols_[folded(name)];
        symbol.name = name;
        symbol.value = value;
        symbol.predefined = true;
    }
    std::vector<std::string> lines = split_lines(text);
    run_pass(1, lines, file_name);
    auto previous = symbol_state();
    int pass = 2;
    for (;; pass++) {
        run_pass(pass, lines, file_name);
        auto state = symbol_state();
        // Sizes and symbols are both compared, since either can move without the other. stopped_
        // also ends the loop, because a pass that was cut short has no full state to compare. Pass
        // 1 is not tested, so pass 2 runs in every case and can report.
        if (stopped_ || (!sizes_changed_ && state == previous)) break;
        if (pass == max_passes) {
            result_.errors.push_back(
                {{file_name, 0},
                 "forward references did not settle in " + std::to_string(max_passes) + " passes"});
            break;
        }
        previous = std::move(state);
    }
    // Each reporting pass starts with a new result_, so the pass count, the symbols and the symbol
    // listing are filled in only after the loop.
    result_.passes = pass;
    // Only '.' locals and block labels have a blank in their key, which leaves the global names
    // here.
    for (const auto& [key, symbol] : symbols_)
        if (key.find(' ') == std::string::npos)
            result_.symbols.emplace_back(symbol.name.empty() ? key : symbol.name, symbol.value);
    if (result_.ok())
        list_symbols();
    else
        result_.listing.clear();
    return std::exchange(result_, Assembly{});
}

// The resolved flag is part of the state because a definition may go from unresolved to resolved
// without its number changing. The map's order is fixed, so two states can be compared entry by
// entry.
std::vector<std::tuple<std::string, int32_t, bool>> Assembler::symbol_state() const {
    std::vector<std::tuple<std::string, int32_t, bool>> state;
    for (const auto& [key, symbol] : symbols_)
        if (symbol.defined_this_pass)
            state.emplace_back(key, symbol.value, symbol.unresolved.empty());
    return state;
}

// Each pass must start from the same state, or its sizes and label keys would not line up with
// those of the pass before. symbols_, sizes_ and file_cache_ are left alone on purpose: the first
// two carry what the last pass learned.
void Assembler::run_pass(int pass, const std::vector<std::string>& lines, const std::string& file) {
    pass_ = pass;
    if (reporting()) {
        result_ = Assembly{};
        result_.files.push_back(file);
    }
    pragmas_ = options_.pragmas;
    // Block numbers are part of the keys of '@' and '?' labels, so they restart to give each label
    // the same key in every pass.
    block_ = blocks_ = 0;
    size_index_ = 0;
    lines_in_pass_ = 0;
    bytes_in_pass_ = 0;
    sizes_changed_ = false;
    unsettled_ = false;
    stopped_ = false;
    context_ = Context::Operand;
    pc_ = 0;
    data_counter_ = 0;
    direct_page_ = 0;
    direct_page_declared_ = false;
    scope_.clear();
    ended_ = false;
    include_depth_ = 0;
    macro_depth_ = 0;
    macro_expansions_ = 0;
    expansion_bytes_ = 0;
    conditions_.clear();
    macros_.clear();
    recording_.reset();
    in_module_ = false;
    module_bytes_.clear();
    current_file_ = {file};
    result_.end_address.reset();
    // Only the mark is reset. The value stays, and that is what a forward reference sees until the
    // definition is reached again.
    for (auto& [name, symbol] : symbols_)
        symbol.defined_this_pass = symbol.predefined;
    assemble_lines(lines, file, std::nullopt, "");
    finish_pass();
    // This pass met fewer sized operands than the last one, for instance because a conditional
    // went the other way. The left-over entries are dropped and another pass is asked for. A
    // stopped pass is short merely because it was cut off.
    if (size_index_ != sizes_.size() && !stopped_) {
        sizes_.resize(size_index_);
        sizes_changed_ = true;
    }
}

// Operands are matched between passes by the order of these calls, so each pass must make one call
// per sized operand. previous_size() and previous_pc() read the entry at size_index_ and must be
// asked before this call moves it on.
int Assembler::operand_size(bool known, int needed, int longest) {
    const bool estimate = pragmas_.no_forward_ref_max && pass_ > 1;
    int size = known || estimate ? needed : longest;
    size_t index = size_index_++;
    // Past the end of the list, the operand is new: this is so for each call in pass 1, and later
    // when a pass meets more operands than the last one.
    if (index == sizes_.size()) {
        sizes_.push_back({size, 0, pc_});
        sizes_changed_ = true;
        return size;
    }
    SizeChoice& choice = sizes_[index];
    choice.pc = pc_;
    if (estimate) {
        // The floor stops an operand from swinging between two sizes forever. With sizes 2, 1, 2
        // over three passes, the growth from 1 to 2 sets the floor to 2, and a later need of 1
        // still gives 2. The comparison must use choice.size before it is overwritten below.
        size = std::max(size, choice.floor);
        if (size > choice.size) choice.floor = size;
    }
    if (size != choice.size) {
        choice.size = size;
        sizes_changed_ = true;
    }
    return size;
}

// These messages belong to no current line. Each sets its own location and clears line_failed_,
// since error() would otherwise keep only the first one, and the macro name is cleared so that it
// is not added to them.
void Assembler::finish_pass() {
    macro_name_.clear();
    auto report_at = [&](const SourceLocation& where, const char* message) {
        location_ = where;
        line_failed_ = false;
        error(message);
    };
    if (recording_) report_at(recording_->second.where, "MACRO without ENDM");
    for (const Condition& condition : conditions_)
        report_at(condition.where, "IF without ENDC");
    if (in_module_) report_at(module_start_, "MOD without EMOD");
}

// Nested files and expansions share ended_, so setting it ends the loops at all levels. Lines of
// an expansion are reported at the line of the call.
void Assembler::assemble_lines(const std::vector<std::string>& lines, const std::string& file,
                               const std::optional<SourceLocation>& macro_call,
                               const std::string& macro_name) {
    std::string outer_macro = macro_name_;
    for (size_t i = 0; i < lines.size() && !ended_; i++) {
        location_ = macro_call ? *macro_call : SourceLocation{file, static_cast<int>(i + 1)};
        // INCLUDEs and macro calls that repeat themselves grow without end.
        if (++lines_in_pass_ > options_.max_lines_per_pass) {
            std::string text = "more than " + std::to_string(options_.max_lines_per_pass) +
                               " lines in one pass (an INCLUDE or a macro that calls itself?)";
            if (!macro_name.empty()) text += " (in macro " + macro_name + ")";
            // The message is added directly, because line_failed_ may still be set from the line
            // before and error() would then drop it.
            if (reporting()) result_.errors.push_back({location_, text});
            stopped_ = ended_ = true;
            break;
        }
        macro_name_ = macro_name;
        // A nested call leaves this flag as its own lines had it, so it is set again for each
        // line.
        listing_expansion_ = macro_call.has_value();
        assemble_line(lines[i]);
    }
    macro_name_ = outer_macro;
}

void Assembler::assemble_line(std::string_view text) {
    line_failed_ = false;
    listing_ = ListingLine{};
    line_text_ = text;
    if (text.size() > max_line_length) {
        error("line longer than " + std::to_string(max_line_length) + " bytes");
        return;
    }
    // A blank line ends a block of '@' and '?' labels.
    if (!recording_ && is_all_blank(text)) block_ = ++blocks_;
    Statement statement = split_statement(text);
    if (recording_) {
        // While a body is recorded, conditionals in it are stored as text and not acted on; only
        // ENDM and MACRO are recognised. A definition without a name is still read up to its ENDM
        // and then dropped.
        if (statement.operation == "ENDM") {
            if (!recording_->first.empty()) macros_[recording_->first] = recording_->second;
            recording_.reset();
        } else if (statement.operation == "MACRO") {
            // The inner MACRO line is not recorded and opens no level of its own, so the next ENDM
            // closes the outer definition.
            error("MACRO inside a MACRO definition");
        } else {
            recording_->second.body.emplace_back(text);
        }
    } else if (!active()) {
        skip_inactive(statement);
    } else {
        execute(statement);
    }
    list_line(text);
}

// "LOOP: lda #1 ; x" gives label LOOP, operation LDA and operand "#1 ; x": the operand runs to the
// end of the line, comment included. It is a view into text, which must outlive the statement.
Assembler::Statement Assembler::split_statement(std::string_view text) {
    Statement statement;
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && is_blank(text[i]))
            i++;
    };
    if (text.empty() || text[0] == '*' || text[0] == ';') return statement;
    if (!is_blank(text[0])) {
        // Any character is taken into the label here; execute() refuses a bad one. So a misspelt
        // label gives a message about the label and is not read as an operation.
        while (i < text.size() && !is_blank(text[i]) && text[i] != ':' && text[i] != ';')
            i++;
        statement.label = text.substr(0, i);
        if (i < text.size() && text[i] == ':')
            i++;
        else
            statement.label_in_column_one = true;
    } else {
        // An indented label needs its colon.
        skip_blanks();
        size_t start = i;
        while (i < text.size() && is_identifier_char(text[i]))
            i++;
        if (i > start && i < text.size() && text[i] == ':' && is_identifier_start(text[start])) {
            statement.label = text.substr(start, i - start);
            i++;
        } else {
            // With no colon the word was the operation: in "  LDA #1" the scan passes over LDA,
            // finds a blank, and goes back to the L.
            i = start;
        }
    }
    skip_blanks();
    if (i < text.size() && (text[i] == ';' || text[i] == '*')) return statement;
    size_t start = i;
    while (i < text.size() && !is_blank(text[i]) && text[i] != ';')
        i++;
    statement.operation = to_upper(text.substr(start, i - start));
    skip_blanks();
    if (i < text.size() && text[i] != ';') statement.operand = text.substr(i);
    return statement;
}

// Names are looked up as directives first, then instructions, then macros, so a macro named like
// one of the first two is not reached.
void Assembler::execute(const Statement& statement) {
    const std::string& label = statement.label;
    if (!label.empty() && !is_valid_label(label)) {
        error("bad label '" + label + "'");
        return;
    }
    const std::string& operation = statement.operation;
    const auto& table = directives();
    // A mnemonic typed in column 1 leaves a line with no operation, or with
    // the operand where the operation belongs.
    auto warn_if_mnemonic = [&] {
        if (!statement.label_in_column_one || !reporting()) return;
        std::string name = to_upper(label);
        if (instructions_.find(name) || table.contains(name))
            warning("'" + label + "' in column 1 is a label; indent instructions");
    };
    if (operation.empty()) {
        if (!label.empty()) define_label_here(label);
        warn_if_mnemonic();
        return;
    }
    if (auto directive = table.find(operation); directive != table.end()) {
        // The label is defined before the handler runs, so it gets the address at the start of the
        // line. Directives that give their label another meaning define it themselves.
        if (!directive->second.defines_own_label && !label.empty()) define_label_here(label);
        (this->*directive->second.handler)(statement);
        return;
    }
    if (!label.empty()) define_label_here(label);
    if (const Instruction* instruction = instructions_.find(operation)) {
        assemble_instruction(*instruction, statement.operand);
    } else if (auto macro = macros_.find(operation); macro != macros_.end()) {
        Macro copy = macro->second; // the expansion may define further macros
        expand_macro(operation, copy, statement.operand);
    } else {
        // "LDA #1" typed in column 1 arrives here with label LDA and operation "#1", and the
        // warning explains the error that follows.
        warn_if_mnemonic();
        error("unknown instruction '" + operation + "'");
    }
}

void Assembler::skip_inactive(const Statement& statement) {
    const std::string& operation = statement.operation;
    if (operation == "ELSE") {
        directive_else(statement);
    } else if (operation == "ENDC" || operation == "ENDIF") {
        // The table is asked as well, so that a macro whose name starts with IF does not open a
        // level that no ENDC closes.
        directive_endc(statement);
    } else if (operation.starts_with("IF") && directives().contains(operation)) {
        // The level is pushed only so that its ENDC has something to close. With parent_active
        // false, an ELSE inside it cannot switch lines on.
        conditions_.push_back({false, false, false, location_});
    }
}

bool Assembler::active() const {
    if (conditions_.empty()) return true;
    const Condition& inner = conditions_.back();
    // parent_active stands for all the outer levels, so only the innermost one is looked at. The
    // IF part is active when taken is true, the ELSE part when it is false.
    return inner.parent_active && inner.taken != inner.in_else;
}

// Only the first error of a line is kept, as later ones often follow from it. Pass 1 keeps none,
// because there each forward reference looks undefined.
void Assembler::error(const std::string& message) {
    if (!reporting() || line_failed_ || stopped_) return;
    line_failed_ = true;
    if (result_.errors.size() > max_errors) return;
    if (result_.errors.size() == max_errors) {
        result_.errors.push_back({location_, "too many errors"});
        // Once a size or a value has moved in this pass, the next pass's
        // errors are the ones that count: this one goes on to its end.
        if (!sizes_changed_ && !unsettled_) stopped_ = ended_ = true;
        return;
    }
    std::string text = message;
    if (!macro_name_.empty()) text += " (in macro " + macro_name_ + ")";
    result_.errors.push_back({location_, text});
}

void Assembler::warning(const std::string& message) {
    if (!reporting() || stopped_) return;
    std::string text = message;
    if (!macro_name_.empty()) text += " (in macro " + macro_name_ + ")";
    result_.warnings.push_back({location_, text, true});
}

void Assembler::check_operand_consumed(TokenStream& tokens) {
    // Left-over text is turned into a failure of the stream, so it is reported in the same way as
    // a syntax error, and only if there was none before it.
    if (!tokens.failed() && !tokens.at_end())
        tokens.fail("unexpected '" + tokens.peek().text + "' in operand");
    if (tokens.failed()) error(tokens.error());
}

Value Assembler::evaluate(std::string_view operand) {
    TokenStream tokens(operand);
    Value value = expression(tokens);
    check_operand_consumed(tokens);
    return value;
}

Value Assembler::evaluate_in(Context context, std::string_view operand) {
    context_ = context;
    Value value = evaluate(operand);
    // The context goes back to Operand and not to what it was before, so these calls must not be
    // nested.
    context_ = Context::Operand;
    return value;
}

Value Assembler::expression(TokenStream& tokens) {
    return parse_expression(tokens, *this);
}

// Data, immediates and addresses wrap: real sources write differences such
// as FDB TABLE-* between distant places, and -255 .. 255 or -65535 .. 65535
// are what one byte or word can stand for, modulo 256 or 65536.
uint8_t Assembler::byte_value(Value value) {
    // -1 and 255 both give $FF. 256 is reported, but its low byte is still returned, so the caller
    // can go on and later addresses do not shift.
    if (value.value < -255 || value.value > 255)
        error("value " + std::to_string(value.value) + " does not fit in 8 bits");
    return static_cast<uint8_t>(value.value);
}

uint16_t Assembler::word_value(Value value) {
    if (value.value < -65535 || value.value > 65535)
        error("value " + std::to_string(value.value) + " does not fit in 16 bits");
    return static_cast<uint16_t>(value.value);
}

// An indexed offset is added to a register: a signed or an unsigned word.
uint16_t Assembler::offset_word(Value value) {
    // The lower limit is tighter than in word_value(): -32769 would wrap to $7FFF and turn into a
    // positive offset.
    if (value.value < -32768 || value.value > 65535)
        error("offset " + std::to_string(value.value) + " does not fit in 16 bits");
    return static_cast<uint16_t>(value.value);
}

// A forward reference counts as unknown in later passes too, although the last pass's value is
// there. The answer is therefore the same in each pass.
int32_t Assembler::known_value(Value value, const char* what) {
    if (value.known) return value.value;
    error(std::string(what) + " must not use a symbol defined further down");
    return 0;
}

// A symbol defined further down answers with the last pass's value, marked as not known, so that
// operand_size() can tell it from a settled one.
Value Assembler::symbol(const std::string& name) {
    Symbol* found = find_symbol(name);
    const bool defined_here = found && found->defined_this_pass;
    // A symbol that is only defined further down counts as undefined here, so the condition
    // chooses the same branch in pass 1 and in later passes.
    if (context_ == Context::Condition && pragmas_.cond_undef_zero && !defined_here)
        return {0, true};
    std::string problem = !found ? "undefined symbol '" + name + "'" : found->unresolved;
    if (problem.empty()) return {found->value, defined_here && found->known};
    if (found && !defined_here) unsettled_ = true; // it may resolve further down
    if (context_ == Context::Definition) {
        // Only the first problem is kept, and no error is given at the definition. It comes out
        // where the symbol is used, as "cannot be evaluated" with this reason.
        if (deferred_.empty()) deferred_ = problem;
    } else if (found) {
        error("symbol '" + name + "' cannot be evaluated: " + problem);
    } else {
        error(problem);
    }
    return {0, false};
}

std::string Assembler::folded(const std::string& name) const {
    return pragmas_.no_symbol_case ? to_upper(name) : name;
}

// A '.' name lives in the scope of the last non-local label, a name with
// '@' or '?' in its block; the blank in the key cannot occur in a written
// name.
std::string Assembler::symbol_key(const std::string& name) const {
    // In block 3, loop@ has the key "@3 loop@". This test comes first, so a name such as .x@ goes
    // by its block and not by its scope.
    if (is_block_local(name)) return "@" + std::to_string(block_) + " " + folded(name);
    // After the label START, .next has the key "START .next". Before any label the scope is empty,
    // and the leading blank still keeps the key apart from a global .next.
    if (name[0] == '.') return folded(scope_) + " " + folded(name);
    return folded(name);
}

// A .NAME not defined in the routine may be a global constant.
Assembler::Symbol* Assembler::find_symbol(const std::string& name) {
    // The routine's own name is tried first and hides a global one. Since symbols_ outlives a
    // pass, from pass 2 on this also holds above the line that defines the local name.
    auto found = symbols_.find(symbol_key(name));
    if (found == symbols_.end() && name[0] == '.' && !is_block_local(name))
        found = symbols_.find(folded(name));
    return found == symbols_.end() ? nullptr : &found->second;
}

void Assembler::define(const std::string& name, Value value, bool variable, bool global,
                       const std::string& unresolved) {
    // An entry that exists may come from the pass before; it is a repeated definition only if
    // defined_this_pass is set. Otherwise it is simply filled again.
    auto [entry, inserted] = symbols_.try_emplace(global ? folded(name) : symbol_key(name));
    Symbol& symbol = entry->second;
    if (!inserted) {
        // A definition that repeats a known value, such as a program's own
        // C$CR EQU $0D after the include that defines it, changes nothing.
        bool same_value = value.known && symbol.known && symbol.defined_this_pass &&
                          symbol.unresolved.empty() && unresolved.empty() &&
                          symbol.value == value.value && !variable && !symbol.variable;
        // This comes before the tests below, so repeating the value of a predefined symbol is
        // accepted too.
        if (same_value) return;
        if (symbol.predefined) {
            error("symbol '" + name + "' is already defined on the command line");
            return;
        }
        // Only a SET may follow a SET; a SET and an EQU or label of the same name exclude each
        // other.
        if (symbol.defined_this_pass && !(variable && symbol.variable)) {
            error("symbol '" + name + "' is already defined");
            return;
        }
    }
    symbol.name = name;
    symbol.unresolved = unresolved;
    symbol.value = value.value;
    symbol.known = value.known;
    symbol.defined_this_pass = true;
    symbol.variable = variable;
}

void Assembler::define_label_here(const std::string& name) {
    define(name, {pc_, true}, false);
    // A label such as START opens a new scope for the '.' names after it, while .next or loop@
    // leaves the scope as it is.
    if (name[0] != '.' && !is_block_local(name)) scope_ = name;
    listing_.address = pc_;
}

// scope_ is left alone here, so a storage name in the middle of a routine does not cut off its '.'
// labels.
void Assembler::define_storage_label(const std::string& name, int32_t address) {
    if (name.empty()) return;
    define(name, {address, true}, false);
    listing_.address = address;
}

bool Assembler::is_defined(const std::string& name) {
    Symbol* found = find_symbol(name);
    // A symbol known only from the last pass does not count, so a name defined further down gives
    // false in each pass.
    return found && found->defined_this_pass;
}

// Pass 1 goes through here too, but only counts the bytes and moves pc_, which is how labels get
// their first addresses.
void Assembler::emit(uint8_t byte) {
    if (stopped_) return;
    // ORG 0 and ZMB $FFFF, again and again, would fill the memory.
    if (++bytes_in_pass_ > options_.max_bytes_per_pass) {
        if (reporting())
            result_.errors.push_back({location_, "more than " +
                                                     std::to_string(options_.max_bytes_per_pass) +
                                                     " bytes in one pass"});
        stopped_ = ended_ = true;
        return;
    }
    if (pc_ > 0xFFFF) {
        error("code beyond $FFFF");
        // No byte is stored, but pc_ still moves, so that the labels after it keep their
        // distances.
        pc_++;
        return;
    }
    if (!listing_.address) listing_.address = pc_;
    if (reporting()) {
        std::vector<Segment>& segments = result_.segments;
        // A segment at $1000 with three bytes is extended only when pc_ is $1003; at any other
        // address a new one starts.
        if (segments.empty() ||
            segments.back().address + segments.back().bytes.size() != static_cast<size_t>(pc_))
            segments.push_back({static_cast<uint16_t>(pc_), {}});
        segments.back().bytes.push_back(byte);
        if (in_module_)
            module_bytes_.push_back(byte);
        else if (!result_.outside_module)
            result_.outside_module = location_;
        listing_.bytes.push_back(byte);
    }
    pc_++;
}

void Assembler::emit_word(uint16_t word) {
    // The 6809 stores words with the high byte first.
    emit(static_cast<uint8_t>(word >> 8));
    emit(static_cast<uint8_t>(word));
}

void Assembler::emit_opcode(uint16_t code) {
    // The high byte is the 6809's page prefix: $108E (LDY immediate) goes out as $10 $8E, while a
    // one-byte code has no prefix.
    if (opcode_length(code) == 2) emit(static_cast<uint8_t>(code >> 8));
    emit(static_cast<uint8_t>(code));
}

// One source line: address, up to six bytes, the source text; further bytes
// on lines of their own. EQU and SET show their value.
void Assembler::list_line(std::string_view text) {
    // assemble_line() calls this after each statement. The written mark makes a second call do
    // nothing, so a line may be listed early, before the lines it brings in.
    if (!reporting() || listing_.written) return;
    listing_.written = true;
    if (include_depth_ > 0 && !options_.list_includes) return;
    constexpr size_t bytes_per_line = 6;
    auto bytes_text = [&](size_t from) {
        std::string out;
        for (size_t i = from; i < listing_.bytes.size() && i < from + bytes_per_line; i++) {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X", listing_.bytes[i]);
            out += pair;
        }
        return out;
    };
    std::string head;
    if (listing_.value) {
        head = "      =" + hex_digits(*listing_.value);
    } else {
        head = listing_.address ? hex_digits(*listing_.address) : "";
        // The address takes 6 columns and six bytes take 12, so the padding to 20 lines up the
        // source text on all rows. Column 21 has '+' for a line of an expansion.
        head.resize(6, ' ');
        head += bytes_text(0);
    }
    head.resize(20, ' ');
    head += listing_expansion_ ? '+' : ' ';
    result_.listing += head + std::string(text) + "\n";
    // With 8 bytes at $1000 the last two go on a row headed 1006. The address can be read without
    // a test because emit() sets it before it stores a byte.
    for (size_t from = bytes_per_line; from < listing_.bytes.size(); from += bytes_per_line) {
        std::string more =
            hex_digits(*listing_.address + static_cast<int32_t>(from)) + "  " + bytes_text(from);
        result_.listing += more + "\n";
    }
}

void Assembler::list_symbols() {
    result_.listing += "\nSymbols:\n";
    for (const auto& [key, symbol] : symbols_) {
        // A '.' local shows its scope: START.next.
        size_t blank = key.find(' ');
        std::string name = blank == std::string::npos || key[0] == '@'
                               ? symbol.name
                               : key.substr(0, blank) + symbol.name;
        // Names are padded to 24 columns, and a longer one still gets a blank before its value.
        name.resize(std::max<size_t>(name.size() + 1, 24), ' ');
        result_.listing += name + "$" + hex_digits(symbol.value) + "\n";
    }
}
