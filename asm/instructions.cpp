// Operands of the instruction set: immediate, direct, extended, every
// indexed form, branches, register lists and register pairs. The shortest
// form is chosen where the operand's value is known; a forward reference
// takes the long form, or with noforwardrefmax the form its value in the
// last pass needs (operand_size).
#include <string>

#include "asm/assembler.h"

namespace {

bool fits(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The register field (bits 6-5) of an indexed postbyte.
std::optional<uint8_t> index_register(const std::string& name) {
    if (name == "X") return 0x00;
    if (name == "Y") return 0x20;
    if (name == "U") return 0x40;
    if (name == "S") return 0x60;
    return std::nullopt;
}

// The TFR/EXG code of a register; codes below 8 are the 16-bit registers.
std::optional<uint8_t> transfer_register(const std::string& name) {
    static const std::pair<const char*, uint8_t> codes[] = {
        {"D", 0x0}, {"X", 0x1}, {"Y", 0x2},  {"U", 0x3},   {"S", 0x4},  {"PC", 0x5},
        {"A", 0x8}, {"B", 0x9}, {"CC", 0xA}, {"CCR", 0xA}, {"DP", 0xB}, {"DPR", 0xB},
    };
    for (auto [register_name, code] : codes)
        if (name == register_name) return code;
    return std::nullopt;
}

// Other tokens give "", which matches no register name, so callers need no separate check of the
// token kind.
std::string upper_identifier(const Token& token) {
    return token.kind == TokenKind::Identifier ? to_upper(token.text) : "";
}

} // namespace

// Picks the operand parser from the forms the instruction has, then checks that the operand was
// used up.
void Assembler::assemble_instruction(const Instruction& instruction, std::string_view operand) {
    // An inherent instruction has no operand field: the rest is comment.
    if (auto code = instruction.code(Operand::Inherent)) {
        emit_opcode(*code);
        return;
    }
    TokenStream tokens(operand);
    const bool branch = instruction.has(Operand::Relative8) || instruction.has(Operand::Relative16);
    const bool registers =
        instruction.has(Operand::RegisterPair) || instruction.has(Operand::RegisterList);
    // Register instructions are left out because their parsers give more exact messages, such as
    // "missing register list".
    if (tokens.at_end() && !tokens.failed() && !registers) {
        error(instruction.mnemonic + (branch ? " needs a branch target" : " needs an operand"));
        return;
    }
    if (auto code = instruction.code(Operand::RegisterPair))
        assemble_register_pair(*code, tokens);
    else if (instruction.has(Operand::RegisterList))
        assemble_register_list(instruction, tokens);
    else if (auto code = instruction.code(Operand::Relative8))
        assemble_branch(*code, false, tokens);
    else if (auto code = instruction.code(Operand::Relative16))
        assemble_branch(*code, true, tokens);
    else
        assemble_memory_operand(instruction, tokens);
    check_operand_consumed(tokens);
}

void Assembler::assemble_memory_operand(const Instruction& instruction, TokenStream& tokens) {
    const std::string& name = instruction.mnemonic;
    // The expression is read before the mode is checked, so an instruction without immediate mode
    // gets that error alone and not a second one about unread tokens.
    if (tokens.accept("#")) {
        Value value = expression(tokens);
        if (auto code = instruction.code(Operand::Immediate8)) {
            emit_opcode(*code);
            emit(byte_value(value));
        } else if (auto code = instruction.code(Operand::Immediate16)) {
            emit_opcode(*code);
            emit_word(word_value(value));
        } else {
            error(name + " has no immediate mode");
        }
        return;
    }
    // Tested before '<' and '>', because in <5,X the sign sets the size of an index offset and
    // does not ask for direct mode.
    if (tokens.peek().is("[") || tokens.has_comma_ahead()) {
        if (auto code = instruction.code(Operand::Indexed))
            assemble_indexed(*code, tokens);
        else
            error(name + " has no indexed mode");
        return;
    }
    auto direct = instruction.code(Operand::Direct);
    auto extended = instruction.code(Operand::Extended);
    if (!direct && !extended) {
        error(name + (instruction.has(Operand::Indexed) ? " needs an indexed operand"
                                                        : " needs an immediate operand"));
        return;
    }
    bool force_direct = tokens.accept("<");
    bool force_extended = !force_direct && tokens.accept(">");
    Value value = expression(tokens);
    uint16_t address = word_value(value);
    // Direct mode supplies only the low byte, and DP the high one. With SETDP $20, address $2045
    // is in the page and can be encoded as $45.
    bool in_page = (address >> 8) == direct_page_;
    bool use_direct = force_direct;
    // There is a choice only when both forms exist and no sign forces one. An unknown value goes
    // through operand_size, so that the length stays consistent between passes.
    if (!force_direct && !force_extended && direct && extended)
        use_direct = operand_size(value.known, in_page ? 1 : 2, 2) == 1;
    if (use_direct && direct) {
        // '<' takes the low byte: the program may set DP at run time without
        // saying SETDP. Only a page it did declare is worth a warning.
        if (force_direct && direct_page_declared_ && !in_page && !fits(value.value, 0, 0xFF))
            warning("address $" + hex_digits(address) + " is not in the direct page $" +
                    hex_digits(direct_page_).substr(2) + " set by SETDP");
        emit_opcode(*direct);
        emit(static_cast<uint8_t>(address));
    } else if (extended) {
        emit_opcode(*extended);
        emit_word(address);
    } else {
        error(name + " has no extended mode");
    }
}

// Postbyte: bit 7 set for every form but the 5-bit offset, bits 6-5 the
// register, bit 4 indirection, bits 3-0 the form.
void Assembler::assemble_indexed(uint16_t code, TokenStream& tokens) {
    const bool indirect = tokens.accept("[");
    const uint8_t indirect_bit = indirect ? 0x10 : 0x00;
    // Brackets without a comma hold a plain address: [$1234] gives the opcode, then $9F $12 $34.
    // This form has only a 16-bit address, so a '>' is accepted and changes nothing.
    if (indirect && !tokens.has_comma_ahead()) {
        tokens.accept(">");
        uint16_t address = word_value(expression(tokens));
        if (!tokens.accept("]")) tokens.fail("missing ']'");
        emit_opcode(code);
        emit(0x9F);
        emit_word(address);
        return;
    }

    enum class Offset { None, A, B, D, Expression } offset = Offset::None;
    bool literal_zero = false;
    // 8 or 16 when the writer forces the offset size, 0 when the value decides.
    int forced_size = tokens.accept("<") ? 8 : tokens.accept(">") ? 16 : 0;
    Value value;
    std::string first = upper_identifier(tokens.peek());
    // A, B and D are accumulators only directly before the comma and without a size sign. In A+1,X
    // the A is an ordinary symbol.
    if (!forced_size && tokens.peek(1).is(",") && (first == "A" || first == "B" || first == "D")) {
        offset = first == "A" ? Offset::A : first == "B" ? Offset::B : Offset::D;
        tokens.next();
    } else if (!tokens.peek().is(",")) {
        // A 0 written as the offset keeps the 5-bit form the writer chose.
        literal_zero = !forced_size && tokens.peek().kind == TokenKind::Number &&
                       tokens.peek().value == 0 && tokens.peek(1).is(",");
        offset = Offset::Expression;
        value = expression(tokens);
    } else if (forced_size) {
        tokens.fail("missing offset after '<' or '>'");
    }
    if (!tokens.accept(",")) tokens.fail("missing ',' in indexed operand");
    int decrement = 0, increment = 0;
    // A minus sign after the comma counts as auto-decrement only without an offset. In 5,-X it is
    // read as the register and rejected.
    while (offset == Offset::None && tokens.accept("-"))
        decrement++;
    const Token& register_token = tokens.next();
    std::string register_name = upper_identifier(register_token);
    while (tokens.accept("+"))
        increment++;
    if (indirect && !tokens.accept("]")) tokens.fail("missing ']'");
    if (tokens.failed()) return;

    // All combinations are checked before the first byte is emitted, so a bad operand generates no
    // code. Signs were counted without a limit above, which lets ,X+++ get the auto-increment
    // message here.
    const bool pc_relative = register_name == "PCR" || register_name == "PC";
    const auto base = index_register(register_name);
    if (!pc_relative && !base)
        tokens.fail("bad index register '" + register_token.text + "'");
    else if ((decrement && increment) || decrement > 2 || increment > 2 ||
             (offset != Offset::None && increment))
        tokens.fail("bad auto-increment or decrement");
    else if (pc_relative && (decrement || increment))
        tokens.fail("PC cannot be incremented or decremented");
    else if (indirect && (decrement == 1 || increment == 1))
        tokens.fail("indirect mode has only ,R++ and ,--R");
    else if (pc_relative && offset != Offset::Expression)
        tokens.fail("PC-relative mode needs a constant offset");
    if (tokens.failed()) return;

    // Common part of the postbytes with bit 7 set: $A0 for Y, $B0 for Y in brackets. For PC the
    // register bits stay 0.
    const uint8_t mode = 0x80 | base.value_or(0) | indirect_bit;
    // Offset bytes wait here because the postbyte goes out before them and depends on the size
    // chosen. Emitting later also keeps pc_ at the start of the instruction for the distances
    // below.
    std::vector<uint8_t> tail;
    uint8_t postbyte = 0;
    // An offset that does not fit is reported, but its low byte is stored all the same, so the
    // instruction keeps its length.
    auto offset8 = [&](int32_t distance) {
        if (!fits(distance, -128, 127))
            error("offset " + std::to_string(distance) + " does not fit in 8 bits");
        tail = {static_cast<uint8_t>(distance)};
    };
    auto offset16 = [&](uint16_t distance) {
        tail = {static_cast<uint8_t>(distance >> 8), static_cast<uint8_t>(distance)};
    };
    switch (offset) {
    case Offset::None:
        // For example ,X gives $84, ,X++ gives $81, ,--Y gives $A3 and [,X] gives $94.
        postbyte = mode | (increment == 1   ? 0x00
                           : increment == 2 ? 0x01
                           : decrement == 1 ? 0x02
                           : decrement == 2 ? 0x03
                                            : 0x04);
        break;
    case Offset::B: postbyte = mode | 0x05; break;
    case Offset::A: postbyte = mode | 0x06; break;
    case Offset::D: postbyte = mode | 0x0B; break;
    case Offset::Expression:
        if (pc_relative) {
            // ,PCR: the operand is the target address; ,PC: the offset itself
            // (with pcaspcr, the target address too).
            const bool literal = register_name == "PC" && !pragmas_.pc_as_pcr;
            // Opcode, postbyte and one offset byte; the 16-bit form adds one more.
            const int length = opcode_length(code) + 2;
            const uint16_t target = word_value(value);
            // Measured from the end of the instruction, so it depends on the size: at $1000 with a
            // one-byte opcode, target $1010 is 13 away in the 8-bit form and 12 in the 16-bit
            // form. The 16-bit cast lets distances wrap around the address space.
            auto distance = [&](int size) {
                return literal ? value.value
                               : static_cast<int16_t>(static_cast<uint16_t>(
                                     target - (pc_ + length + (size == 16 ? 1 : 0))));
            };
            // A forward target's address is the last pass's: measure from
            // where this instruction was then, since everything between
            // has moved since, and count the byte it saves itself.
            int estimate = distance(8);
            // If the instruction was at $1000 with a 16-bit offset and its target at $1083, the
            // distance measured is 128. The short form would move the target down by one byte, so
            // 127 is what counts, and it fits.
            if (!value.known && !literal) {
                estimate =
                    static_cast<int16_t>(static_cast<uint16_t>(target - (previous_pc() + length)));
                if (previous_size() == 16 && estimate > 0) estimate--;
            }
            int size = forced_size
                           ? forced_size
                           : operand_size(value.known, fits(estimate, -128, 127) ? 8 : 16, 16);
            // The estimate only picks the size; the bytes emitted come from the real distance for
            // that size.
            if (size == 8) {
                postbyte = 0x8C | indirect_bit;
                offset8(distance(8));
            } else {
                postbyte = 0x8D | indirect_bit;
                offset16(literal ? offset_word(value) : static_cast<uint16_t>(distance(16)));
            }
        } else {
            // Smallest form for the value: 0 needs no offset, -16 to 15 take 5 bits, 16 to 127
            // take 8 and 128 takes 16. Brackets have no 5-bit form, so [5,X] takes 8 bits and
            // [0,X] drops its offset.
            int needed = literal_zero                              ? (indirect ? 0 : 5)
                         : value.value == 0                        ? 0
                         : !indirect && fits(value.value, -16, 15) ? 5
                         : fits(value.value, -128, 127)            ? 8
                                                                   : 16;
            int size = forced_size ? forced_size : operand_size(value.known, needed, 16);
            if (size == 0) {
                postbyte = mode | 0x04;
            } else if (size == 5) {
                // The 5-bit form keeps bit 7 clear and holds the offset itself, so mode is not
                // used: -1,Y is $20 | $1F = $3F.
                postbyte = base.value_or(0) | (value.value & 0x1F);
            } else if (size == 8) {
                postbyte = mode | 0x08;
                offset8(value.value);
            } else {
                postbyte = mode | 0x09;
                offset16(offset_word(value));
            }
        }
        break;
    }
    emit_opcode(code);
    emit(postbyte);
    for (uint8_t byte : tail)
        emit(byte);
}

// The distance counts from the end of the instruction and must be taken before anything is
// emitted. A short branch to itself at $2000 has length 2, so it emits the opcode and $FE for -2.
// A long branch needs no range check, as 16 bits wrap to any address.
void Assembler::assemble_branch(uint16_t code, bool long_branch, TokenStream& tokens) {
    uint16_t target = word_value(expression(tokens));
    int length = opcode_length(code) + (long_branch ? 2 : 1);
    int32_t distance = static_cast<int16_t>(static_cast<uint16_t>(target - (pc_ + length)));
    emit_opcode(code);
    if (long_branch) {
        emit_word(static_cast<uint16_t>(distance));
        return;
    }
    // A short branch is not widened. The error leaves the length as it was, since the offset byte
    // is still emitted.
    if (!fits(distance, -128, 127))
        error("branch out of range (" + std::to_string(distance) + " bytes): use a long branch");
    emit(static_cast<uint8_t>(distance));
}

// PSHS/PULS/PSHU/PULU: registers in any order, or #mask. Bit 6 is the
// other stack pointer: U for the S stack, S for the U stack.
void Assembler::assemble_register_list(const Instruction& instruction, TokenStream& tokens) {
    // The last letter of the mnemonic tells the stack: PSHS and PULS use S, PSHU and PULU use U.
    const bool system_stack = instruction.mnemonic.back() == 'S';
    uint8_t mask = 0;
    if (tokens.accept("#")) {
        mask = byte_value(expression(tokens));
    } else {
        do {
            const Token& token = tokens.next();
            std::string name = upper_identifier(token);
            static const std::pair<const char*, uint8_t> bits[] = {
                {"CC", 0x01}, {"CCR", 0x01}, {"A", 0x02}, {"B", 0x04}, {"D", 0x06},
                {"DP", 0x08}, {"DPR", 0x08}, {"X", 0x10}, {"Y", 0x20}, {"PC", 0x80},
            };
            uint8_t bit = 0;
            // Bits are combined with OR, so order and repeats do not matter: A,X,PC gives $02 |
            // $10 | $80 = $92, and D stands for A and B together.
            for (auto [register_name, value] : bits)
                if (name == register_name) bit = value;
            // Only the other stack pointer gets a bit. The instruction's own one stays at 0 and
            // gets the "cannot stack" message below.
            if (name == (system_stack ? "U" : "S")) bit = 0x40;
            if (bit == 0) {
                if (token.kind == TokenKind::End)
                    tokens.fail("missing register list");
                else if (name == "S" || name == "U")
                    tokens.fail(instruction.mnemonic + " cannot stack " + name);
                else
                    tokens.fail("bad register '" + token.text + "' in register list");
            }
            mask |= bit;
        } while (!tokens.failed() && tokens.accept(","));
    }
    emit_opcode(*instruction.code(Operand::RegisterList));
    emit(mask);
}

void Assembler::assemble_register_pair(uint16_t code, TokenStream& tokens) {
    // Returns 0 for a bad register, which is also D's code, so the checks below look at
    // tokens.failed() first.
    auto read_register = [&]() -> uint8_t {
        const Token& token = tokens.next();
        auto found = transfer_register(upper_identifier(token));
        if (!found)
            tokens.fail(token.kind == TokenKind::End ? "missing register"
                                                     : "bad register '" + token.text + "'");
        return found.value_or(0);
    };
    uint8_t source = read_register();
    if (!tokens.failed() && !tokens.accept(",")) tokens.fail("missing ',' between registers");
    uint8_t destination = tokens.failed() ? 0 : read_register();
    // Both codes must be on the same side of 8: A,X is 8 and 1 and is rejected. D,X gives the
    // postbyte $01, and A,DP gives $8B.
    if (!tokens.failed() && (source < 8) != (destination < 8))
        tokens.fail("registers of different sizes");
    emit_opcode(code);
    emit(static_cast<uint8_t>(source << 4 | destination));
}
