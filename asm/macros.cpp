// Macros: MACRO ... ENDM records a body, a call expands it with its
// arguments and assembles the lines at the call's place.
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace {

// A macro call's operand field: arguments separated by commas outside
// parentheses and double quotes, up to the first blank outside quotes.
std::vector<std::string> macro_arguments(std::string_view operand) {
    std::vector<std::string> arguments;
    if (operand.empty()) return arguments;
    std::string current;
    bool quoted = false;
    int depth = 0;
    for (size_t i = 0; i < operand.size(); i++) {
        char c = operand[i];
        if (!quoted && (is_blank(c) || c == ';')) break;
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') depth++;
        if (!quoted && c == ')') depth--;
        if (!quoted && c == '\'' && i + 1 < operand.size()) {
            current += c;
            c = operand[++i];
        } else if (!quoted && depth == 0 && c == ',') {
            arguments.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    arguments.push_back(current);
    return arguments;
}

constexpr size_t max_expansion_bytes = 64u << 20;

} // namespace

void Assembler::directive_macro(const Statement& s) {
    std::string name = to_upper(s.label);
    recording_ = {"", Macro{{}, location_}}; // the body is read even when the name is bad
    if (name.empty())
        error("MACRO needs a name in the label field");
    else if (instructions_.find(name) || directives().contains(name))
        error("macro name '" + s.label + "' is an instruction");
    else if (macros_.contains(name))
        error("macro '" + s.label + "' is already defined");
    else
        recording_->first = name;
}

void Assembler::directive_endm(const Statement&) {
    error("ENDM without MACRO");
}

void Assembler::expand_macro(const std::string& name, const Macro& macro,
                             std::string_view operand) {
    if (macro_depth_ >= 32) {
        error("macro calls nested too deeply");
        return;
    }
    std::vector<std::string> arguments = macro_arguments(operand);
    if (arguments.size() > 9) {
        error("more than 9 macro arguments");
        return;
    }
    // \1 to \9 are the arguments, \@ a suffix unique to this expansion.
    std::string unique = "_" + std::to_string(++macro_expansions_);
    std::vector<std::string> lines;
    size_t size = 0;
    for (const std::string& line : macro.body) {
        std::string expanded;
        // A longer line is an error anyway: its end need not be built.
        for (size_t i = 0; i < line.size() && expanded.size() <= max_line_length; i++) {
            char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (line[i] == '\\' && next >= '1' && next <= '9') {
                size_t index = static_cast<size_t>(next - '1');
                if (index < arguments.size()) expanded += arguments[index];
                i++;
            } else if (line[i] == '\\' && next == '@') {
                expanded += unique;
                i++;
            } else {
                expanded += line[i];
            }
        }
        size += line.size() + expanded.size(); // the caller's copy of the body too
        lines.push_back(std::move(expanded));
    }
    // Nested calls of a macro with a large body hold a copy each.
    if (expansion_bytes_ + size > max_expansion_bytes) {
        error("macro expansions larger than " + std::to_string(max_expansion_bytes >> 20) + " MiB");
        return;
    }
    list_line(line_text_);
    SourceLocation call = location_;
    macro_depth_++;
    expansion_bytes_ += size;
    int outer_block = block_; // the expansion's '@' labels are its own
    block_ = ++blocks_;
    assemble_lines(lines, call.file, call, name);
    block_ = outer_block;
    expansion_bytes_ -= size;
    macro_depth_--;
}
