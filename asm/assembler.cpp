// The two passes. Pass 1 learns the symbols' values; pass 2 produces the
// bytes, the listing and the error messages. Every size decision depends
// only on values known at that point of the pass (forward references take
// the long form), so both passes lay the program out alike.
#include "asm/assembler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool is_valid_label(const std::string& label) {
    if (label.empty() || label == "." || !is_identifier_start(label[0])) return false;
    return std::all_of(label.begin(), label.end(), is_identifier_char);
}

} // namespace

std::string hex_digits(int32_t value) {
    char text[16];
    if (value >= 0 && value <= 0xFFFF)
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    else
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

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

bool read_host_file(const std::string& path, std::string& contents) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    contents.clear();
    char buffer[16384];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, count);
    bool good = !std::ferror(file);
    int saved_errno = errno;
    std::fclose(file);
    errno = saved_errno;
    return good;
}

uint16_t Assembly::start_address() const {
    if (end_address) return *end_address;
    for (const Segment& segment : segments)
        if (!segment.bytes.empty()) return segment.address;
    return 0;
}

Assembler::Assembler(AssemblerOptions options) : options_(std::move(options)) {}

Assembly Assembler::assemble_file(const std::string& path) {
    std::string text;
    if (!options_.read_file(path, text)) {
        Assembly failed;
        failed.errors.push_back({{path, 0}, std::string("cannot read: ") + std::strerror(errno)});
        return failed;
    }
    return assemble(text, path);
}

Assembly Assembler::assemble(std::string_view text, const std::string& file_name) {
    result_ = Assembly{};
    symbols_.clear();
    file_cache_.clear();
    for (const auto& [name, value] : options_.defines) {
        Symbol& symbol = symbols_[name];
        symbol.value = value;
        symbol.predefined = true;
    }
    result_.files.push_back(file_name);
    std::vector<std::string> lines = split_lines(text);
    run_pass(1, lines, file_name);
    run_pass(2, lines, file_name);
    for (const auto& [key, symbol] : symbols_)
        if (key.find(' ') == std::string::npos) result_.symbols.emplace_back(key, symbol.value);
    if (result_.ok())
        list_symbols();
    else
        result_.listing.clear();
    return std::exchange(result_, Assembly{});
}

void Assembler::run_pass(int pass, const std::vector<std::string>& lines, const std::string& file) {
    pass_ = pass;
    pc_ = 0;
    data_counter_ = 0;
    direct_page_ = 0;
    direct_page_declared_ = false;
    scope_.clear();
    ended_ = false;
    include_depth_ = 0;
    macro_depth_ = 0;
    macro_expansions_ = 0;
    conditions_.clear();
    macros_.clear();
    recording_.reset();
    in_module_ = false;
    module_bytes_.clear();
    current_file_ = {file};
    result_.end_address.reset();
    for (auto& [name, symbol] : symbols_)
        symbol.defined_this_pass = symbol.predefined;
    assemble_lines(lines, file, std::nullopt, "");
    finish_pass();
}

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

void Assembler::assemble_lines(const std::vector<std::string>& lines, const std::string& file,
                               const std::optional<SourceLocation>& macro_call,
                               const std::string& macro_name) {
    std::string outer_macro = macro_name_;
    for (size_t i = 0; i < lines.size() && !ended_; i++) {
        location_ = macro_call ? *macro_call : SourceLocation{file, static_cast<int>(i + 1)};
        macro_name_ = macro_name;
        listing_expansion_ = macro_call.has_value();
        assemble_line(lines[i]);
    }
    macro_name_ = outer_macro;
}

void Assembler::assemble_line(std::string_view text) {
    line_failed_ = false;
    listing_ = ListingLine{};
    line_text_ = text;
    Statement statement = split_statement(text);
    if (recording_) {
        if (statement.operation == "ENDM") {
            if (!recording_->first.empty()) macros_[recording_->first] = recording_->second;
            recording_.reset();
        } else if (statement.operation == "MACRO") {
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

Assembler::Statement Assembler::split_statement(std::string_view text) {
    Statement statement;
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < text.size() && is_blank(text[i]))
            i++;
    };
    if (text.empty() || text[0] == '*' || text[0] == ';') return statement;
    if (!is_blank(text[0])) {
        while (i < text.size() && !is_blank(text[i]) && text[i] != ':' && text[i] != ';')
            i++;
        statement.label = text.substr(0, i);
        if (i < text.size() && text[i] == ':') i++;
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

void Assembler::execute(const Statement& statement) {
    const std::string& label = statement.label;
    if (!label.empty() && !is_valid_label(label)) {
        error("bad label '" + label + "'");
        return;
    }
    const std::string& operation = statement.operation;
    if (operation.empty()) {
        if (!label.empty()) define_label_here(label);
        return;
    }
    const auto& table = directives();
    if (auto directive = table.find(operation); directive != table.end()) {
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
        error("unknown instruction '" + operation + "'");
    }
}

void Assembler::skip_inactive(const Statement& statement) {
    const std::string& operation = statement.operation;
    if (operation == "ELSE") {
        directive_else(statement);
    } else if (operation == "ENDC" || operation == "ENDIF") {
        directive_endc(statement);
    } else if (operation.starts_with("IF") && directives().contains(operation)) {
        conditions_.push_back({false, false, false, location_});
    }
}

bool Assembler::active() const {
    if (conditions_.empty()) return true;
    const Condition& inner = conditions_.back();
    return inner.parent_active && inner.taken != inner.in_else;
}

void Assembler::error(const std::string& message) {
    if (pass_ != 2 || line_failed_) return;
    line_failed_ = true;
    std::string text = message;
    if (!macro_name_.empty()) text += " (in macro " + macro_name_ + ")";
    result_.errors.push_back({location_, text});
}

void Assembler::warning(const std::string& message) {
    if (pass_ != 2) return;
    std::string text = message;
    if (!macro_name_.empty()) text += " (in macro " + macro_name_ + ")";
    result_.warnings.push_back({location_, text, true});
}

void Assembler::check_operand_consumed(TokenStream& tokens) {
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

Value Assembler::expression(TokenStream& tokens) {
    return parse_expression(tokens, *this);
}

// Data, immediates and addresses wrap: real sources write differences such
// as FDB TABLE-* between distant places, and -255 .. 255 or -65535 .. 65535
// are what one byte or word can stand for, modulo 256 or 65536.
uint8_t Assembler::byte_value(Value value) {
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
    if (value.value < -32768 || value.value > 65535)
        error("offset " + std::to_string(value.value) + " does not fit in 16 bits");
    return static_cast<uint16_t>(value.value);
}

int32_t Assembler::known_value(Value value, const char* what) {
    if (value.known) return value.value;
    error(std::string(what) + " must not use a symbol defined further down");
    return 0;
}

Value Assembler::symbol(const std::string& name) {
    auto found = symbols_.find(symbol_key(name));
    if (found == symbols_.end()) {
        error("undefined symbol '" + name + "'");
        return {0, false};
    }
    const Symbol& symbol = found->second;
    return {symbol.value, symbol.defined_this_pass && symbol.known};
}

// A local name lives in the scope of the last non-local label; the blank
// in the key cannot occur in a written name.
std::string Assembler::symbol_key(const std::string& name) const {
    return name[0] == '.' ? scope_ + " " + name : name;
}

void Assembler::define(const std::string& name, Value value, bool variable) {
    auto [entry, inserted] = symbols_.try_emplace(symbol_key(name));
    Symbol& symbol = entry->second;
    if (!inserted) {
        // A definition that repeats a known value, such as a program's own
        // C$CR EQU $0D after the include that defines it, changes nothing.
        bool same_value = value.known && symbol.known && symbol.defined_this_pass &&
                          symbol.value == value.value && !variable && !symbol.variable;
        if (same_value) return;
        if (symbol.predefined) {
            error("symbol '" + name + "' is already defined on the command line");
            return;
        }
        if (symbol.defined_this_pass && !(variable && symbol.variable)) {
            error("symbol '" + name + "' is already defined");
            return;
        }
        if (!symbol.defined_this_pass && !variable && value.known && symbol.value != value.value)
            error("internal error: '" + name + "' is $" + hex_digits(value.value) +
                  " in pass 2 but $" + hex_digits(symbol.value) + " in pass 1");
    }
    symbol.value = value.value;
    symbol.known = value.known;
    symbol.defined_this_pass = true;
    symbol.variable = variable;
}

void Assembler::define_label_here(const std::string& name) {
    define(name, {pc_, true}, false);
    if (name[0] != '.') scope_ = name;
    listing_.address = pc_;
}

void Assembler::define_storage_label(const std::string& name, int32_t address) {
    if (name.empty()) return;
    define(name, {address, true}, false);
    listing_.address = address;
}

bool Assembler::is_defined(const std::string& name) {
    auto found = symbols_.find(symbol_key(name));
    return found != symbols_.end() && found->second.defined_this_pass;
}

void Assembler::emit(uint8_t byte) {
    if (pc_ > 0xFFFF) {
        error("code beyond $FFFF");
        pc_++;
        return;
    }
    if (!listing_.address) listing_.address = pc_;
    if (pass_ == 2) {
        std::vector<Segment>& segments = result_.segments;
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
    emit(static_cast<uint8_t>(word >> 8));
    emit(static_cast<uint8_t>(word));
}

void Assembler::emit_opcode(uint16_t code) {
    if (opcode_length(code) == 2) emit(static_cast<uint8_t>(code >> 8));
    emit(static_cast<uint8_t>(code));
}

// One source line: address, up to six bytes, the source text; further bytes
// on lines of their own. EQU and SET show their value.
void Assembler::list_line(std::string_view text) {
    if (pass_ != 2 || listing_.written) return;
    listing_.written = true;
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
        head.resize(6, ' ');
        head += bytes_text(0);
    }
    head.resize(20, ' ');
    head += listing_expansion_ ? '+' : ' ';
    result_.listing += head + std::string(text) + "\n";
    for (size_t from = bytes_per_line; from < listing_.bytes.size(); from += bytes_per_line) {
        std::string more =
            hex_digits(*listing_.address + static_cast<int32_t>(from)) + "  " + bytes_text(from);
        result_.listing += more + "\n";
    }
}

void Assembler::list_symbols() {
    result_.listing += "\nSymbols:\n";
    for (const auto& [key, symbol] : symbols_) {
        std::string name = key;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        name.resize(std::max<size_t>(name.size() + 1, 24), ' ');
        result_.listing += name + "$" + hex_digits(symbol.value) + "\n";
    }
}
