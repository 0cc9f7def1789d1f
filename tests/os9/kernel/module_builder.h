// Test helpers that make OS-9 modules: a small code writer with labels for
// the position-independent code of test programs, and the wrapping of code
// into a module with header parity and a valid CRC.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "os9/module_format/module_format.h"

// Function codes of the services the test programs call.
namespace service_code {
constexpr uint8_t link = 0x00, load = 0x01, fork = 0x03, wait = 0x04, chain = 0x05, exit = 0x06,
                  mem = 0x07, sleep = 0x0A, id = 0x0C, perr = 0x0F, dup = 0x82, create = 0x83,
                  open = 0x84, read = 0x89, write = 0x8A, readln = 0x8B, writln = 0x8C,
                  close = 0x8F;
}

// Code bytes with labels. References are resolved by finish(), so a label
// may be used before it is placed.
class code_writer {
public:
    code_writer& bytes(std::initializer_list<uint8_t> list) {
        code.insert(code.end(), list);
        return *this;
    }
    code_writer& text(const std::string& s) {
        code.insert(code.end(), s.begin(), s.end());
        return *this;
    }
    code_writer& label(const std::string& name) {
        labels[name] = code.size();
        return *this;
    }
    code_writer& os9(uint8_t function) { return bytes({0x10, 0x3F, function}); }
    // An 8-bit relative branch (BRA $20, BCS $25, BNE $26, ...).
    code_writer& branch(uint8_t opcode, const std::string& target) {
        code.push_back(opcode);
        references.push_back({code.size(), target, 1});
        code.push_back(0);
        return *this;
    }
    // LEAX/LEAY/LEAU target,PCR with a 16-bit offset ($30/$31/$33).
    code_writer& lea_pcr(uint8_t opcode, const std::string& target) {
        bytes({opcode, 0x8D});
        references.push_back({code.size(), target, 2});
        bytes({0, 0});
        return *this;
    }
    // A 16-bit immediate operand holding a label's distance from another
    // label (the length of a text, say), after the given opcode bytes.
    code_writer& distance(std::initializer_list<uint8_t> opcode, const std::string& from,
                          const std::string& to) {
        bytes(opcode);
        distances.push_back({code.size(), from, to});
        bytes({0, 0});
        return *this;
    }

    std::vector<uint8_t> finish() const {
        std::vector<uint8_t> out = code;
        for (const auto& r : references) {
            long offset = static_cast<long>(at(r.target)) - static_cast<long>(r.position + r.size);
            if (r.size == 1) {
                if (offset < -128 || offset > 127)
                    throw std::runtime_error("branch out of reach: " + r.target);
                out[r.position] = static_cast<uint8_t>(offset);
            } else {
                out[r.position] = static_cast<uint8_t>(offset >> 8);
                out[r.position + 1] = static_cast<uint8_t>(offset);
            }
        }
        for (const auto& d : distances) {
            size_t value = at(d.to) - at(d.from);
            out[d.position] = static_cast<uint8_t>(value >> 8);
            out[d.position + 1] = static_cast<uint8_t>(value);
        }
        return out;
    }

private:
    struct reference {
        size_t position;
        std::string target;
        size_t size;
    };
    struct span {
        size_t position;
        std::string from, to;
    };
    std::vector<uint8_t> code;
    std::map<std::string, size_t> labels;
    std::vector<reference> references;
    std::vector<span> distances;

    size_t at(const std::string& name) const {
        auto found = labels.find(name);
        if (found == labels.end()) throw std::runtime_error("no label " + name);
        return found->second;
    }
};

// Makes the parity byte fit the first eight header bytes again (after a test
// changed them): the nine bytes exclusive-ored together give $FF.
inline void set_header_parity(std::vector<uint8_t>& m) {
    uint8_t parity = 0;
    for (int i = 0; i < 8; i++)
        parity ^= m[i];
    m[8] = static_cast<uint8_t>(~parity);
}

struct module_fields {
    std::string name;
    std::vector<uint8_t> body;          // code and data after the name
    size_t entry = 0;                   // entry point as an offset into body
    uint16_t storage = 0x0100;          // permanent storage size
    uint8_t type_language = 0x11;       // program, 6809 object code
    uint8_t attributes_revision = 0x81; // reentrant, revision 1
};

// The 13 header bytes, the name (bit 7 on its last character), the body and
// the 3 CRC bytes that make the CRC over the whole module $800FE3.
inline std::vector<uint8_t> build_module(const module_fields& fields) {
    if (fields.name.empty()) throw std::runtime_error("a module needs a name");
    constexpr size_t header_size = 13;
    size_t size = header_size + fields.name.size() + fields.body.size() + 3;
    size_t entry = header_size + fields.name.size() + fields.entry;
    std::vector<uint8_t> m(size);
    const uint8_t header[header_size] = {0x87,
                                         0xCD,
                                         static_cast<uint8_t>(size >> 8),
                                         static_cast<uint8_t>(size),
                                         0x00,
                                         static_cast<uint8_t>(header_size),
                                         fields.type_language,
                                         fields.attributes_revision,
                                         0x00,
                                         static_cast<uint8_t>(entry >> 8),
                                         static_cast<uint8_t>(entry),
                                         static_cast<uint8_t>(fields.storage >> 8),
                                         static_cast<uint8_t>(fields.storage)};
    std::copy(header, header + header_size, m.begin());
    set_header_parity(m);
    auto name_end = std::copy(fields.name.begin(), fields.name.end(), m.begin() + header_size);
    name_end[-1] |= 0x80;
    std::copy(fields.body.begin(), fields.body.end(), name_end);
    uint32_t crc = ~crc24(0xFFFFFF, m.data(), size - 3) & 0xFFFFFF;
    m[size - 3] = static_cast<uint8_t>(crc >> 16);
    m[size - 2] = static_cast<uint8_t>(crc >> 8);
    m[size - 1] = static_cast<uint8_t>(crc);
    return m;
}

// A module of exactly size bytes whose body is filler, with its entry point
// entry bytes into the body.
inline std::vector<uint8_t> module_of_size(const std::string& name, size_t size,
                                           uint16_t storage = 0x0100, uint8_t type = 0x11,
                                           size_t entry = 4) {
    module_fields fields{.name = name,
                         .body = std::vector<uint8_t>(size - 13 - name.size() - 3, 0x12),
                         .entry = entry,
                         .storage = storage,
                         .type_language = type};
    return build_module(fields);
}
