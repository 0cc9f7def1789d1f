// Program image loaders: Motorola S-records and Intel HEX, read line by line
// and checked record by record.
#include "frame/loaders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

uint8_t Tavo::read_hex_byte(FILE* stream) {
    char pair[3];
    pair[0] = static_cast<char>(getc(stream));
    pair[1] = static_cast<char>(getc(stream));
    pair[2] = '\0';
    return static_cast<uint8_t>(strtol(pair, nullptr, 16));
}

uint16_t Tavo::read_hex_word(FILE* stream) {
    uint8_t high = read_hex_byte(stream);
    uint8_t low = read_hex_byte(stream);
    return static_cast<uint16_t>(high << 8 | low);
}

namespace {

const char* file_kind(image_format format) {
    return format == image_format::intel_hex ? "an Intel HEX file" : "an S-record file";
}

const char* record_kind(image_format format) {
    return format == image_format::intel_hex ? "Intel HEX record" : "S-record";
}

// The whole file, or false with errno set. A directory opens like a file
// on the host but holds no records: it is refused like an unopenable file.
bool read_file(const char* file_name, std::string& text) {
    FILE* stream = fopen(file_name, "rb");
    if (!stream) return false;
    struct stat info;
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(stream);
        errno = EISDIR;
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, n);
    bool ok = !ferror(stream);
    int error = errno;
    fclose(stream);
    errno = error;
    return ok;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hexadecimal pairs of text as bytes; false if a character is not a
// digit or a digit is left over.
bool hex_bytes(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_digit(text[i]), low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

// One record, decoded from one line: its kind, address and data bytes, and
// whether its checksum holds.
struct record {
    enum kind_t { header, data, end, other } kind = other;
    uint16_t address = 0;
    std::vector<uint8_t> data_bytes;
    bool checksum_ok = true;
};

uint8_t byte_sum(const std::vector<uint8_t>& bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return static_cast<uint8_t>(sum);
}

// ":" count, address (2), type, data (count), checksum: all bytes sum to 0.
bool parse_intel_hex(const std::string& line, record& r) {
    std::vector<uint8_t> bytes;
    if (!hex_bytes(line.substr(1), bytes) || bytes.size() < 5 || bytes.size() != bytes[0] + 5u)
        return false;
    r.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    r.kind = bytes[3] == 0x00 ? record::data : bytes[3] == 0x01 ? record::end : record::other;
    r.data_bytes.assign(bytes.begin() + 4, bytes.end() - 1);
    r.checksum_ok = byte_sum(bytes) == 0;
    return true;
}

// "S", type, count, address (2 for S0, S1, S5, S9), data, checksum; the
// count covers address, data and checksum, which with it sum to $FF.
bool parse_srec(const std::string& line, record& r) {
    if (line.size() < 2) return false;
    std::vector<uint8_t> bytes;
    if (!hex_bytes(line.substr(2), bytes) || bytes.empty() || bytes.size() != bytes[0] + 1u)
        return false;
    char type = line[1];
    if (type < '0' || type > '9') return false;
    r.checksum_ok = byte_sum(bytes) == 0xFF;
    if (type != '0' && type != '1' && type != '9') return true; // other address widths, counts
    if (bytes.size() < 4) return false;
    r.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    r.kind = type == '0' ? record::header : type == '1' ? record::data : record::end;
    r.data_bytes.assign(bytes.begin() + 3, bytes.end() - 1);
    return true;
}

// The lines of text, ended by LF, CR LF or CR alone, with their numbers and
// without blanks at either end; empty lines are left out.
struct numbered_line {
    int number;
    std::string text;
};

std::vector<numbered_line> split_lines(const std::string& text) {
    std::vector<numbered_line> lines;
    int number = 1;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
        if (!end) continue;
        size_t first = text.find_first_not_of(" \t", start);
        size_t last = text.find_last_not_of(" \t", i == 0 ? 0 : i - 1);
        if (first != std::string::npos && first < i && last >= first)
            lines.push_back({number, text.substr(first, last - first + 1)});
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        number++;
        start = i + 1;
    }
    return lines;
}

void put_header(const std::vector<uint8_t>& text) {
    printf("Loading: ");
    for (uint8_t c : text)
        putchar(c);
    putchar('\r');
    putchar('\n');
}

} // namespace

bool load_image(Tavo& machine, const char* file_name, image_format format) {
    std::string text;
    if (!read_file(file_name, text)) {
        perror(file_name);
        return false;
    }
    const char mark = format == image_format::intel_hex ? ':' : 'S';
    bool any_record = false, loaded_data = false, ended = false;
    for (const numbered_line& line : split_lines(text)) {
        // Text between records (a comment, a title) is not a record.
        if (line.text[0] != mark) continue;
        record r;
        bool well_formed = format == image_format::intel_hex ? parse_intel_hex(line.text, r)
                                                             : parse_srec(line.text, r);
        if (!well_formed) {
            if (!any_record) break; // a file of another kind: reported below
            fprintf(stderr, "%s:%d: malformed %s\n", file_name, line.number, record_kind(format));
            return false;
        }
        any_record = true;
        if (!r.checksum_ok)
            fprintf(stderr, "%s:%d: warning: wrong checksum, record loaded\n", file_name,
                    line.number);
        if (r.kind == record::header) put_header(r.data_bytes);
        if (r.kind == record::data) {
            uint16_t address = r.address;
            for (uint8_t byte : r.data_bytes)
                machine.memory[address++] = byte; // wraps from $FFFF to $0000
            loaded_data = true;
        }
        if (r.kind == record::end) {
            machine.pc = r.address;
            ended = true;
            break;
        }
    }
    if (!loaded_data) {
        fprintf(stderr, "%s: not %s\n", file_name, file_kind(format));
        return false;
    }
    if (!ended)
        fprintf(stderr, "%s: warning: no end record, the program starts at %04x\n", file_name,
                machine.pc);
    return true;
}

// The board's start-up loaders: a file the board cannot run ends the
// process with status 1, after the message.
void Tavo::load_srec(const char* file_name) {
    if (!load_image(*this, file_name, image_format::srec)) exit(1);
}

void Tavo::load_intelhex(const char* file_name) {
    if (!load_image(*this, file_name, image_format::intel_hex)) exit(1);
}
