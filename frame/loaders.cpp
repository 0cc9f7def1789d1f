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

// The file, or nullptr with errno set. A directory opens like a file on
// the host but holds no records: it is refused like an unopenable file.
FILE* open_image(const char* file_name) {
    FILE* stream = fopen(file_name, "rb");
    if (!stream) return nullptr;
    struct stat info;
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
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
    enum kind_t { header, data, end, extended_address, other } kind = other;
    uint16_t address = 0;
    uint16_t upper_address = 0; // of an extended-address record: bits above the 64 KiB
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
    r.data_bytes.assign(bytes.begin() + 4, bytes.end() - 1);
    r.checksum_ok = byte_sum(bytes) == 0;
    switch (bytes[3]) {
    case 0x00: r.kind = record::data; break;
    case 0x01: r.kind = record::end; break;
    case 0x02: // the segment (address bits 4-19) and the upper linear address (bits 16-31)
    case 0x04:
        if (r.data_bytes.size() != 2) return false;
        r.kind = record::extended_address;
        r.upper_address = static_cast<uint16_t>(r.data_bytes[0] << 8 | r.data_bytes[1]);
        break;
    default: r.kind = record::other; break;
    }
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

// A line longer than this holds no record (the longest, 255 data bytes,
// takes some 520 characters): a file such as /dev/zero, with no line end at
// all, is refused at once instead of read into memory.
constexpr size_t longest_line = 1024;

// The lines of a stream, ended by LF, CR LF or CR alone, with their numbers
// and without blanks at either end; empty lines are passed over.
class line_reader {
public:
    explicit line_reader(FILE* stream) : stream(stream) {}

    enum result { line, end, too_long, read_error };
    result next(std::string& text) {
        for (;;) {
            text.clear();
            number++;
            int c;
            while ((c = getc(stream)) != EOF && c != '\n' && c != '\r') {
                if (text.size() == longest_line) return too_long;
                text += static_cast<char>(c);
            }
            if (c == '\r') {
                int after = getc(stream);
                if (after != '\n' && after != EOF) ungetc(after, stream);
            }
            if (c == EOF && ferror(stream)) return read_error;
            size_t first = text.find_first_not_of(" \t");
            if (first != std::string::npos) {
                text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
                return line;
            }
            if (c == EOF) return end;
        }
    }
    int line_number() const { return number; }

private:
    FILE* stream;
    int number = 0;
};

void put_header(const std::vector<uint8_t>& text) {
    printf("Loading: ");
    for (uint8_t c : text)
        putchar(c);
    putchar('\r');
    putchar('\n');
}

// One load: the records of the file, line by line, into the machine.
struct image_loader {
    Tavo& machine;
    const char* file_name;
    image_format format;
    bool any_record = false, loaded_data = false;
    bool end_record = false, done = false; // done: nothing more to read

    void error(int line, const char* text) const {
        fprintf(stderr, "%s:%d: %s\n", file_name, line, text);
    }

    // One record line; false after an error (reported).
    bool load_record(const std::string& text, int line) {
        record r;
        bool well_formed =
            format == image_format::intel_hex ? parse_intel_hex(text, r) : parse_srec(text, r);
        if (!well_formed) {
            if (any_record) {
                fprintf(stderr, "%s:%d: malformed %s\n", file_name, line, record_kind(format));
                return false;
            }
            done = true; // a file of another kind: reported by the caller
            return true;
        }
        any_record = true;
        if (!r.checksum_ok)
            fprintf(stderr, "%s:%d: warning: wrong checksum, record loaded\n", file_name, line);
        switch (r.kind) {
        case record::header: put_header(r.data_bytes); break;
        case record::data:
            if (r.address + r.data_bytes.size() > 0x10000) {
                error(line, "record runs past $FFFF");
                return false;
            }
            for (size_t i = 0; i < r.data_bytes.size(); i++)
                machine.memory[r.address + i] = r.data_bytes[i];
            loaded_data = true;
            break;
        case record::extended_address:
            if (r.upper_address != 0) {
                error(line, "extended address beyond 64 KiB");
                return false;
            }
            break;
        case record::end:
            machine.pc = r.address;
            end_record = done = true;
            break;
        case record::other: break;
        }
        return true;
    }

    bool load(FILE* stream) {
        const char mark = format == image_format::intel_hex ? ':' : 'S';
        line_reader lines(stream);
        std::string text;
        while (!done) {
            switch (lines.next(text)) {
            case line_reader::end: done = true; break;
            case line_reader::read_error: perror(file_name); return false;
            case line_reader::too_long:
                fprintf(stderr, "%s:%d: line longer than any %s\n", file_name, lines.line_number(),
                        record_kind(format));
                return false;
            case line_reader::line:
                // Text between records (a comment, a title) is not a record.
                if (text[0] == mark && !load_record(text, lines.line_number())) return false;
                break;
            }
        }
        return true;
    }
};

} // namespace

bool load_image(Tavo& machine, const char* file_name, image_format format) {
    FILE* stream = open_image(file_name);
    if (!stream) {
        perror(file_name);
        return false;
    }
    image_loader loader{machine, file_name, format};
    bool loaded = loader.load(stream);
    fclose(stream);
    if (!loaded) return false;
    if (!loader.loaded_data) {
        fprintf(stderr, "%s: not %s\n", file_name, file_kind(format));
        return false;
    }
    if (!loader.end_record)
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
