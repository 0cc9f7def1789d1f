// Program image loaders: Motorola S-records and Intel HEX. Bytes go straight
// into the memory image, bypassing any device window; checksums are not checked.
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "frame/tavo.h"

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

// A directory opens like a file on the host but holds no records: refuse it
// the same way as a file that cannot be opened, rather than run empty memory.
static FILE* open_image(const char* file_name) {
    FILE* stream = fopen(file_name, "r");
    struct stat info;
    if (stream && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(stream);
        stream = nullptr;
        errno = EISDIR;
    }
    if (!stream) {
        perror("filename");
        exit(1);
    }
    return stream;
}

void Tavo::load_srec(const char* file_name) {
    FILE* stream = open_image(file_name);
    bool done = false;
    while (!done) {
        int ch;
        while ((ch = getc(stream)) != EOF && ch != 'S') {
        }
        if (ch == EOF) break;
        int type = getc(stream);
        uint8_t count = static_cast<uint8_t>(read_hex_byte(stream) - 3);
        uint16_t address = read_hex_word(stream);
        switch (type) {
        case '0':
            printf("Loading: ");
            for (int i = 0; i < count; i++)
                putchar(read_hex_byte(stream));
            putchar('\r');
            putchar('\n');
            break;
        case '1':
            for (int i = 0; i < count; i++)
                memory[address++] = read_hex_byte(stream);
            break;
        case '9':
            pc = address;
            done = true;
            break;
        default: break;
        }
        read_hex_byte(stream); // checksum, not verified
    }
    fclose(stream);
}

void Tavo::load_intelhex(const char* file_name) {
    FILE* stream = open_image(file_name);
    bool done = false;
    while (!done) {
        if (getc(stream) == EOF) // start character, a colon by convention
            break;
        uint8_t count = read_hex_byte(stream);
        uint16_t address = read_hex_word(stream);
        uint8_t type = read_hex_byte(stream);
        if (type == 0x00) {
            for (int i = 0; i < count; i++)
                memory[address++] = read_hex_byte(stream);
        } else if (type == 0x01) {
            pc = address;
            done = true;
        } else {
            // Extended address and start records: skip their data so that the
            // next record is read in step.
            for (int i = 0; i < count; i++)
                read_hex_byte(stream);
        }
        read_hex_byte(stream); // checksum, not verified
        if (getc(stream) == '\r') getc(stream);
    }
    fclose(stream);
}
