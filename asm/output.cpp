/*
 * Turns a finished assembly into the contents of an output file and supplies the low-level helpers
 * for getting it onto disk. render picks the encoder: the binary, Intel HEX and S-record forms are
 * built from the segments, while the OS-9 form joins the stored modules and is the one that can be
 * refused. Both hex encoders share for_each_record, which cuts segments into short pieces, and
 * append_hex. write_all and follow_links report failure through errno, so a caller must read it
 * before making another system call.
 */
#include "asm/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t record_length = 16;

// `digits` is a minimum width, not a limit: 10 with 2 digits gives "0A", but $100 with 2 digits
// would give "100". Callers therefore mask checksums to one byte first.
void append_hex(std::string& out, unsigned value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    out += text;
}

// Calls `record(address, data, count)` for every piece of up to 16 bytes.
template <typename Record>
void for_each_record(const std::vector<Segment>& segments, Record record) {
    for (const Segment& segment : segments)
        for (size_t offset = 0; offset < segment.bytes.size(); offset += record_length) {
            // A segment of 40 bytes gives pieces of 16, 16 and 8. Pieces never span two segments,
            // and an empty segment gives none.
            size_t count = std::min(record_length, segment.bytes.size() - offset);
            record(static_cast<uint16_t>(segment.address + offset), &segment.bytes[offset], count);
        }
}

} // namespace

std::optional<OutputFormat> output_format(std::string_view name) {
    if (name == "bin") return OutputFormat::Binary;
    if (name == "ihex") return OutputFormat::IntelHex;
    if (name == "srec") return OutputFormat::SRecords;
    if (name == "os9") return OutputFormat::Os9Modules;
    return std::nullopt;
}

std::string binary_image(const std::vector<Segment>& segments) {
    // low starts above the highest 16-bit address so that the first segment with bytes replaces
    // it; high stays 0 if there is none.
    size_t low = 0x10000, high = 0;
    for (const Segment& segment : segments) {
        // An empty segment holds no data, yet its address could stretch the image.
        if (segment.bytes.empty()) continue;
        low = std::min<size_t>(low, segment.address);
        high = std::max(high, segment.address + segment.bytes.size());
    }
    // Without this return, high - low would wrap around to a huge size.
    if (high == 0) return "";
    // Two bytes at $0100 and one at $0105 give low $0100 and high $0106: six bytes, three of them
    // filler. Where segments overlap, the later one in the list wins.
    std::string image(high - low, '\0');
    for (const Segment& segment : segments)
        for (size_t i = 0; i < segment.bytes.size(); i++)
            image[segment.address - low + i] = static_cast<char>(segment.bytes[i]);
    return image;
}

// :LLAAAATT data CC, CC being the two's complement of the sum of the bytes.
std::string intel_hex(const std::vector<Segment>& segments, uint16_t start) {
    std::string out;
    auto record = [&](uint8_t type, uint16_t address, const uint8_t* data, size_t count) {
        unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
        out += ':';
        append_hex(out, count, 2);
        append_hex(out, address, 4);
        append_hex(out, type, 2);
        for (size_t i = 0; i < count; i++) {
            append_hex(out, data[i], 2);
            sum += data[i];
        }
        // The outer mask matters when the sum's low byte is 0: $100 becomes 00 instead of three
        // digits. An end record with start $0100 sums to 2 and reads ":00010001FE".
        append_hex(out, (0x100 - (sum & 0xFF)) & 0xFF, 2);
        out += '\n';
    };
    for_each_record(segments, [&](uint16_t address, const uint8_t* data, size_t count) {
        record(0x00, address, data, count);
    });
    record(0x01, start, nullptr, 0);
    return out;
}

// Sn LL AAAA data CC: LL counts the address, data and checksum bytes; CC is
// the one's complement of the sum of LL, the address and the data.
std::string s_records(const std::vector<Segment>& segments, uint16_t start,
                      std::string_view header) {
    std::string out;
    auto record = [&](char type, uint16_t address, const uint8_t* data, size_t count) {
        // The 3 stands for two address bytes and the checksum. With start $0100 the S9 record sums
        // to 3 + 1 + 0 = 4, giving "S9030100FB".
        unsigned sum = (count + 3) + (address >> 8) + (address & 0xFF);
        out += 'S';
        out += type;
        append_hex(out, count + 3, 2);
        append_hex(out, address, 4);
        for (size_t i = 0; i < count; i++) {
            append_hex(out, data[i], 2);
            sum += data[i];
        }
        append_hex(out, ~sum & 0xFF, 2);
        out += '\n';
    };
    // 252 characters plus 3 make 255, the most that two hex digits can hold.
    std::string_view text = header.substr(0, 252); // the count field's limit
    record('0', 0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    for_each_record(segments, [&](uint16_t address, const uint8_t* data, size_t count) {
        record('1', address, data, count);
    });
    record('9', start, nullptr, 0);
    return out;
}

Rendered render(const Assembly& assembly, OutputFormat format, const std::string& source,
                std::string_view header) {
    switch (format) {
    case OutputFormat::Binary: return {binary_image(assembly.segments), std::nullopt};
    case OutputFormat::IntelHex:
        return {intel_hex(assembly.segments, assembly.start_address()), std::nullopt};
    case OutputFormat::SRecords:
        return {s_records(assembly.segments, assembly.start_address(), header), std::nullopt};
    case OutputFormat::Os9Modules: break;
    }
    if (assembly.modules.empty())
        return {"", Diagnostic{{source, 0}, "no module (MOD ... EMOD) for the os9 format"}};
    if (assembly.outside_module)
        return {"",
                Diagnostic{*assembly.outside_module, "byte outside a module in the os9 format"}};
    std::string data;
    // Modules are joined in stored order with no padding; their load addresses play no part.
    for (const std::vector<uint8_t>& module : assembly.modules)
        data.append(module.begin(), module.end());
    return {data, std::nullopt};
}

std::string dependency_rule(const std::string& target, const std::vector<std::string>& files) {
    auto escaped = [](const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == ' ' || c == '\\' || c == '#') out += '\\';
            if (c == '$') out += '$';
            out += c;
        }
        return out;
    };
    std::string rule = escaped(target) + ":";
    for (const std::string& file : files)
        rule += " " + escaped(file);
    return rule + "\n";
}

bool write_all(int fd, std::string_view data) {
    for (size_t done = 0; done < data.size();) {
        ssize_t written = write(fd, data.data() + done, data.size() - done);
        // Interrupted before writing a byte: `done` is unchanged, so the same piece is tried
        // again. A short write advances `done` and the loop sends the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string follow_links(const std::string& path) {
    std::string current = path;
    // The limit ends a cycle of links, which would otherwise be followed forever.
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char buffer[PATH_MAX];
        ssize_t length = readlink(current.c_str(), buffer, sizeof buffer);
        if (length < 0) return "";
        // readlink neither terminates the text nor reports truncation, so a completely filled
        // buffer is treated as a name cut short.
        if (static_cast<size_t>(length) == sizeof buffer) {
            errno = ENAMETOOLONG;
            return "";
        }
        std::string target(buffer, static_cast<size_t>(length));
        size_t slash = current.rfind('/');
        // A relative target counts from the link's own folder: /a/b/link pointing to ../c becomes
        // /a/b/../c.
        current = target[0] == '/' || slash == std::string::npos
                      ? target
                      : current.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return "";
}
