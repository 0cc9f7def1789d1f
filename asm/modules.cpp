// OS-9 modules: the MOD header, the EMOD CRC and the OS9 service call.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "os9/defs.h"
#include "os9/module_format/module_format.h"

// MOD size,name,type/language,attributes/revision[,entry,storage]: the
// module header. The code counter restarts at 0, since a module's labels
// are offsets from its first byte; so does the data counter.
void Assembler::directive_mod(const Statement& s) {
    // Returns before any state is touched, so the open module keeps its start, bytes and counters.
    if (in_module_) {
        error("MOD inside a module (EMOD missing)");
        return;
    }
    TokenStream tokens(s.operand);
    std::vector<Value> fields;
    do
        fields.push_back(expression(tokens));
    while (!tokens.failed() && tokens.accept(","));
    check_operand_consumed(tokens);
    if (!tokens.failed() && fields.size() != 4 && fields.size() != 6)
        error("MOD takes size,name,type/language,attributes/revision[,entry,storage]");
    // A wrong count is reported but the header is still built, so the list is brought to a length
    // the code below can index: 3 fields grow to 4, 5 grow to 6, and 7 are cut to 6.
    fields.resize(fields.size() <= 4 ? 4 : 6);

    in_module_ = true;
    module_start_ = location_;
    module_bytes_.clear();
    pc_ = 0;
    data_counter_ = 0;
    // Has to follow the counter reset, so that MOD's own label is defined with pc_ at 0.
    if (!s.label.empty()) define_label_here(s.label);

    uint16_t size = word_value(fields[0]);
    uint16_t name = word_value(fields[1]);
    module_size_field_ = size;
    const uint8_t header[os9_names::M_Parity] = {os9_names::M_ID1,
                                                 os9_names::M_ID2,
                                                 static_cast<uint8_t>(size >> 8),
                                                 static_cast<uint8_t>(size),
                                                 static_cast<uint8_t>(name >> 8),
                                                 static_cast<uint8_t>(name),
                                                 byte_value(fields[2]),
                                                 byte_value(fields[3])};
    for (uint8_t byte : header)
        emit(byte);
    // The parity is computed from the array above alone; the entry and storage words follow it and
    // are not covered.
    emit(header_parity(header));
    for (size_t i = 4; i < fields.size(); i++)
        emit_word(word_value(fields[i]));
}

// EMOD: the CRC, the one's complement of the module's CRC accumulator
// started at $FFFFFF.
void Assembler::directive_emod(const Statement&) {
    if (!in_module_) {
        error("EMOD without MOD");
        return;
    }
    // Taken before the first CRC byte is emitted, so the CRC does not cover itself. It goes out
    // high byte first: $123456 becomes $12, $34, $56.
    uint32_t crc = module_crc(module_bytes_.data(), module_bytes_.size());
    emit(static_cast<uint8_t>(crc >> 16));
    emit(static_cast<uint8_t>(crc >> 8));
    emit(static_cast<uint8_t>(crc));
    in_module_ = false;
    // Without reporting() the CRC bytes are still emitted, but the size is not compared and no
    // module is stored.
    if (!reporting()) return;
    if (module_size_field_ != static_cast<int32_t>(module_bytes_.size()))
        error("the module has " + std::to_string(module_bytes_.size()) +
              " bytes but MOD gives its size as " + std::to_string(module_size_field_));
    result_.modules.push_back(module_bytes_);
}

// Assembles a system call as the inherent SWI2 opcode with the one-byte service code right behind
// it, where OS-9 looks for it. The operand is evaluated before either byte is emitted.
void Assembler::directive_os9(const Statement& s) {
    uint8_t code = byte_value(evaluate(s.operand));
    emit_opcode(*instructions_.find("SWI2")->code(Operand::Inherent));
    emit(code);
}
