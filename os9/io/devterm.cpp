// Terminal paths: the host's standard streams and /dev/tty. The host
// terminal stays in its own line mode except while a block read waits for
// keys; whatever ends the process gives the terminal back as it was found.
#include "os9/io/devterm.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os9/defs.h"
#include "os9/io/host_errors.h"
#include "os9/io/line_editor.h"
#include "os9/io/standard_streams.h"
#include "os9/io/status_machine.h"
#include "os9/kernel/system_area.h"

using namespace os9_names;

namespace {
constexpr uint8_t carriage_return = 0x0D;

uint8_t upper_case(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}
} // namespace

// PD.UPC on a terminal: SCF passes letters in upper case only, both ways.
bool fdterm::upper_case_only() const {
    return terminal && terminal->options[host_terminal::pd_upc];
}

void fdterm::raise_case(uint8_t* buffer, int count) const {
    if (!upper_case_only()) return;
    for (int i = 0; i < count; i++)
        buffer[i] = upper_case(buffer[i]);
}

devterm::devterm(const char* name, const char* host_path)
    : devdrvr(name), host_path(new char[strlen(host_path) + 1]) {
    strcpy(this->host_path, host_path);
}

devterm::~devterm() {
    delete[] host_path;
}

// The terminal is opened for what the path is to do, so that what a program
// writes to /term reaches the terminal.
fdes* devterm::open(const char*, int mode, int) {
    const char* stdio_mode = (mode & UPDAT_) == UPDAT_   ? "r+"
                             : (mode & UPDAT_) == WRITE_ ? "w"
                                                         : "r";
    FILE* stream = fopen(host_path, stdio_mode);
    if (!stream) {
        error = open_error_code(errno);
        return nullptr;
    }
    // Keys are read from the host descriptor: stdio must not read ahead.
    if ((mode & UPDAT_) != WRITE_ && (mode & UPDAT_) != UPDAT_) setvbuf(stream, nullptr, _IONBF, 0);
    return new fdterm(this, stream);
}

fdterm* devterm::wrap_stream(FILE* stream) {
    // Forked processes share the host's standard input: from a pipe or a
    // terminal none of them may take more bytes than it hands to its program.
    // A regular file is realigned by sync() before a fork instead.
    struct stat info;
    if (stream == stdin && (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)))
        setvbuf(stream, nullptr, _IONBF, 0);
    return new fdterm(this, stream);
}

fdterm::fdterm(devdrvr* device, FILE* stream) : fdstream(device, stream) {
    int fd = fileno(stream);
    struct stat info;
    if (isatty(fd)) {
        terminal = host_terminal::of(fd);
        stream_kind = terminal ? kind::terminal : kind::character_device;
    } else if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        stream_kind = kind::file;
    } else if (fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        stream_kind = kind::pipe;
    } else {
        stream_kind = kind::character_device;
    }
    memset(own_options, 0, sizeof own_options);
    switch (stream_kind) {
    case kind::file: own_options[host_terminal::pd_dtp] = 1; break;
    case kind::pipe: own_options[host_terminal::pd_dtp] = 2; break;
    default: memcpy(own_options, host_terminal::usual_options, sizeof own_options);
    }
    if ((stream_kind == kind::file || stream_kind == kind::pipe) && fstat(fd, &info) == 0)
        if (uint8_t* shared =
                system_area::run().path_options(info.st_dev, info.st_ino, own_options))
            path_options = shared;
}

int fdterm::close_last() {
    if (input) fclose(input);
    if (is_standard_stream(stream)) return close_standard_stream(stream);
    return fdstream::close_last();
}

// Reads on a terminal path whose own stream does not read (paths 1 and 2
// on the terminal) come from the same terminal.
FILE* fdterm::reading_stream() {
    if (!terminal || (__freadable(stream) && !__fwritable(stream))) return stream;
    if (!input) {
        int fd = fileno(stream);
        if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY) {
            int copy = dup(fd);
            input = copy >= 0 ? fdopen(copy, "r") : nullptr;
            if (!input && copy >= 0) ::close(copy);
        } else if (const char* name = ttyname(fd)) {
            input = fopen(name, "r");
        }
        if (!input) return stream;
        setvbuf(input, nullptr, _IONBF, 0);
    }
    return input;
}

int fdterm::read(uint8_t* buffer, int count) {
    last_was_cr = false;
    if (standard_stream_closed(stream)) return input_closed();
    if (stream_kind == kind::file) return fdstream::read(buffer, count);
    if (!terminal) {
        flush_waiting_output();
        return fdstream::read(buffer, count);
    }
    return read_keys(reading_stream(), buffer, count);
}

// As SCF reads a block from a terminal: every key counts as it is typed; the
// end-of-file key as the first key ends the read with 211. The prompt shows
// once the terminal takes single keys, so no key typed after it is taken
// by the host's line editing.
int fdterm::read_keys(FILE* from, uint8_t* buffer, int count) {
    host_terminal::note_use();
    terminal->read_waits = host_terminal::keys;
    terminal->key_mode();
    flush_waiting_output();
    uint8_t end_key = terminal->options[host_terminal::pd_eof];
    int got = 0;
    while (got < count) {
        uint8_t key;
        ssize_t n = ::read(fileno(from), &key, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (got == 0 && end_key != 0 && key == end_key) break;
        if (upper_case_only()) key = upper_case(key);
        buffer[got++] = key;
        if (terminal->options[host_terminal::pd_eko]) terminal->echo(key);
    }
    terminal->read_waits = host_terminal::nothing;
    terminal->line_mode();
    if (got == 0) {
        error = E_EOF;
        return -1;
    }
    return got;
}

// A terminal's end of input (the end-of-file key at the start of a line)
// ends one read only; the next one waits for keys again.
int fdterm::readln(uint8_t* buffer, int count) {
    if (standard_stream_closed(stream)) return input_closed();
    FILE* lines = reading_stream();
    if (!terminal) {
        if (stream_kind != kind::file) flush_waiting_output();
        return read_line(lines, buffer, count, true);
    }
    clearerr(lines);
    host_terminal::note_use();
    return edit_line(fileno(lines), buffer, count);
}

// The line is edited here, in the terminal's key mode (before the prompt
// shows, so that no key typed after it is the host's to edit).
int fdterm::edit_line(int from, uint8_t* buffer, int count) {
    terminal->read_waits = host_terminal::editing;
    terminal->edit_mode();
    flush_waiting_output();
    // The echo goes where the keys come from, or to a standard path on a terminal.
    int echo_to = from;
    if ((fcntl(from, F_GETFL) & O_ACCMODE) == O_RDONLY) echo_to = isatty(2) ? 2 : 1;
    int signal_code = 0;
    int got = line_editor::read_line(*terminal, from, echo_to, buffer, count, signal_code);
    terminal->read_waits = host_terminal::nothing;
    terminal->line_mode();
    if (got >= 0) {
        if (got > 0) raise_case(buffer, got);
        return got;
    }
    error = got == line_editor::end_of_file   ? E_EOF
            : got == line_editor::interrupted ? signal_code
                                              : E_Read;
    return -1;
}

// Lines end with CR LF on a terminal, with the host's LF in a host file or pipe.
bool fdterm::lines_end_with_lf() const {
    return stream_kind == kind::file || stream_kind == kind::pipe;
}

void fdterm::note_written(const uint8_t* buffer, int count) {
    if (terminal) line_editor::note_output(buffer, count);
}

// Bytes the host refuses are reported, with the count that went out.
int fdterm::write(const uint8_t* buffer, int count) {
    if (standard_stream_closed(stream)) return output_closed();
    if (terminal) host_terminal::note_use();
    std::vector<uint8_t> raised;
    buffer = as_shown(buffer, count, raised);
    size_t written = fwrite(buffer, 1, static_cast<size_t>(count), stream);
    note_written(buffer, static_cast<int>(written));
    if (written < static_cast<size_t>(count)) output_failed();
    return static_cast<int>(written);
}

// A line goes out in one piece, so that lines of processes writing at once
// on one stream (unbuffered standard error) do not mix.
int fdterm::writln(const uint8_t* buffer, int count) {
    if (standard_stream_closed(stream)) return output_closed();
    if (terminal) host_terminal::note_use();
    std::vector<uint8_t> raised;
    buffer = as_shown(buffer, count, raised);
    int length = 0;
    while (length < count && buffer[length] != carriage_return)
        length++;
    bool ends_line = length < count;
    std::string line(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
    if (ends_line) line += lines_end_with_lf() ? "\n" : "\r\n";
    size_t sent = fwrite(line.data(), 1, line.size(), stream);
    int written = ends_line ? length + 1 : length;
    if (sent < line.size()) {
        output_failed();
        written = static_cast<int>(std::min(sent, static_cast<size_t>(length)));
    }
    note_written(buffer, written);
    return written;
}

// The bytes to write, in upper case where PD.UPC asks for it.
const uint8_t* fdterm::as_shown(const uint8_t* buffer, int count,
                                std::vector<uint8_t>& copy) const {
    if (!upper_case_only()) return buffer;
    copy.assign(buffer, buffer + count);
    raise_case(copy.data(), count);
    return copy.data();
}

void fdterm::get_options(uint8_t (&area)[host_terminal::option_size]) {
    if (terminal)
        terminal->get_options(area);
    else
        memcpy(area, path_options, sizeof area);
}

void fdterm::set_options(const uint8_t (&area)[host_terminal::option_size]) {
    if (terminal)
        terminal->set_options(area);
    else
        memcpy(path_options + 1, area + 1, sizeof own_options - 1);
}

void fdterm::getstt(status_machine& machine) {
    bool character_path = stream_kind == kind::terminal || stream_kind == kind::character_device;
    uint8_t code = machine.register_b();
    if ((code == 14 || code == 0x26) && !character_path) code = 0xFF; // files and pipes: unknown
    switch (code) {
    case SS_Opt: {
        uint8_t area[host_terminal::option_size];
        get_options(area);
        write_option_area(machine, area);
        break;
    }
    case SS_Ready: // keys typed, or bytes in the pipe, not read yet
        if (stream_kind == kind::file)
            machine.set_error(E_UnkSvc);
        else if (!terminal)
            report_ready(machine, fileno(reading_stream()));
        else {
            // Keys count as they are typed, not once a line is complete.
            terminal->key_mode();
            report_ready(machine, fileno(reading_stream()));
            terminal->line_mode();
        }
        break;
    case SS_DevNm: { // with bit 7 set on the last character as OS-9 writes names
        const char name[] = "term";
        for (int i = 0; i < 4; i++)
            machine.write_byte(static_cast<uint16_t>(machine.register_x() + i),
                               static_cast<uint8_t>(name[i] | (i == 3 ? 0x80 : 0)));
        break;
    }
    case SS_ScSiz: {
        int columns = 80, rows = 24;
        if (terminal) terminal->window_size(columns, rows);
        machine.register_x() = static_cast<uint16_t>(columns);
        machine.register_y() = static_cast<uint16_t>(rows);
        break;
    }
    default: machine.set_error(E_UnkSvc);
    }
}

void fdterm::setstt(status_machine& machine) {
    switch (machine.register_b()) {
    case SS_Opt: { // kept and reported back; echo takes effect on the host
        uint8_t area[host_terminal::option_size];
        read_option_area(machine, area);
        set_options(area);
        break;
    }
    case SS_Size: break;
    default: machine.set_error(E_UnkSvc);
    }
}

// A standard stream closed for the program: input is at its end, output
// fails as a write to a closed host stream does.
int fdterm::input_closed() {
    error = E_EOF;
    return -1;
}

int fdterm::output_closed() {
    host_errno = EBADF;
    error = write_error_code(EBADF);
    note_standard_output_failure(stream, EBADF);
    return 0;
}

void fdterm::output_failed() {
    write_failed();
    note_standard_output_failure(stream, host_errno);
}

// A reader of standard output that left is no failure of the run's.
int fdterm::flush() {
    int code = fdstream::flush();
    if (code && is_standard_stream(stream) && host_errno == EPIPE) return 0;
    if (code) note_standard_output_failure(stream, host_errno);
    return code;
}
