// Terminal paths: the host's standard streams and /dev/tty. The host
// terminal stays in its own line mode except while a block read waits for
// keys; whatever ends the process gives the terminal back as it was found.
#include "os9/io/devterm.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os9/kernel/os9.h"

namespace {

constexpr int most_terminals = 4;
// Plain data only: the signal path reads it, and it must be ready before
// any constructor runs.
constinit host_terminal terminals[most_terminals]{};
constinit volatile sig_atomic_t terminal_count = 0;
// This process is a forked child of the run: its parent owns the terminal.
constinit volatile sig_atomic_t forked_child = 0;

// Offsets in SCF's option section.
constexpr int pd_dtp = 0, pd_bso = 2, pd_dlo = 3, pd_eko = 4, pd_pag = 8, pd_bsp = 9, pd_del = 10,
              pd_eof = 12, pd_rpr = 13, pd_bau = 21, pd_xon = 24, pd_xoff = 25;

// SCF's options as OS-9 terminals usually have them: echo, auto line feed,
// backspace over the character, 24 lines, the usual control keys. No pause
// at the end of a page: the runner never pauses.
constexpr uint8_t usual_options[host_terminal::option_size] = {
    0,    // PD.DTP: character device
    0,    // PD.UPC: upper and lower case
    1,    // PD.BSO: backspace, space, backspace
    0,    // PD.DLO: delete a line by backspacing over it
    1,    // PD.EKO: echo
    1,    // PD.ALF: line feed after a carriage return
    0,    // PD.NUL
    0,    // PD.PAU
    24,   // PD.PAG
    0x08, // PD.BSP
    0x18, // PD.DEL
    0x0D, // PD.EOR
    0x1B, // PD.EOF
    0x04, // PD.RPR
    0x01, // PD.DUP
    0x17, // PD.PSC
    0x03, // PD.INT
    0x05, // PD.QUT
    0x08, // PD.BSE
    0x07, // PD.OVF
    0,    // PD.PAR
    0,    // PD.BAU
    0, 0, // PD.D2P
    0x11, // PD.XON
    0x13, // PD.XOFF
};

constexpr uint8_t carriage_return = 0x0D;

uint8_t page_length(int rows) {
    return static_cast<uint8_t>(rows > 255 ? 255 : rows);
}

bool same_attributes(const termios& x, const termios& y) {
    if (x.c_iflag != y.c_iflag || x.c_oflag != y.c_oflag || x.c_cflag != y.c_cflag ||
        x.c_lflag != y.c_lflag)
        return false;
    for (int i = 0; i < NCCS; i++)
        if (x.c_cc[i] != y.c_cc[i]) return false;
    return true;
}

// PD.BAU's codes: 110 to 19200 baud; faster lines report the fastest code.
uint8_t baud_code(speed_t speed) {
    constexpr speed_t codes[] = {B110, B300, B600, B1200, B2400, B4800, B9600, B19200};
    uint8_t code = 0;
    for (uint8_t i = 0; i < 8; i++)
        if (speed >= codes[i]) code = i;
    return code;
}

// A fatal signal first gives the terminal back, then ends the process as
// the signal would have (the handler is reset on entry).
void restore_and_end(int signal_number) {
    restore_host_terminal();
    raise(signal_number);
}

void watch_ways_out() {
    atexit(restore_host_terminal);
    for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction current{};
        sigaction(signal_number, nullptr, &current);
        if (current.sa_handler != SIG_DFL) continue; // someone else's, or ignored
        struct sigaction handler{};
        handler.sa_handler = restore_and_end;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        sigaction(signal_number, &handler, nullptr);
    }
}

} // namespace

host_terminal* host_terminal::of(int fd) {
    struct stat info;
    if (!isatty(fd) || fstat(fd, &info) != 0) return nullptr;
    // /dev/tty has a device number of its own: it matches the controlling terminal.
    bool controlling_terminal = tcgetsid(fd) == getsid(0);
    for (int i = 0; i < terminal_count; i++)
        if (terminals[i].device == info.st_rdev ||
            (controlling_terminal && terminals[i].controlling))
            return &terminals[i];
    if (terminal_count == most_terminals) return nullptr;
    host_terminal& added = terminals[terminal_count];
    added.fd = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (added.fd < 0) return nullptr;
    if (tcgetattr(added.fd, &added.start) != 0) {
        close(added.fd);
        return nullptr;
    }
    added.give_back = added.start;
    added.device = info.st_rdev;
    added.controlling = controlling_terminal;
    added.page_set = false;
    added.has_set = false;
    added.read_waits = nothing;
    added.initial_options();
    if (terminal_count == 0) {
        watch_ways_out();
        pthread_atfork(nullptr, nullptr, after_fork_in_child);
        struct sigaction handler{};
        handler.sa_handler = on_continue;
        handler.sa_flags = SA_RESTART;
        sigemptyset(&handler.sa_mask);
        sigaction(SIGCONT, &handler, nullptr);
    }
    terminal_count = terminal_count + 1;
    return &added;
}

// The keys the host's line editing acts on are reported as the host has them.
void host_terminal::initial_options() {
    memcpy(options, usual_options, option_size);
    options[pd_bso] = (start.c_lflag & ECHOE) ? 1 : 0;
    options[pd_dlo] = (start.c_lflag & ECHOKE) ? 0 : 1;
    options[pd_eko] = (start.c_lflag & ECHO) ? 1 : 0;
    options[pd_bsp] = start.c_cc[VERASE];
    options[pd_del] = start.c_cc[VKILL];
    options[pd_eof] = start.c_cc[VEOF];
    options[pd_rpr] = start.c_cc[VREPRINT];
    options[pd_bau] = baud_code(cfgetospeed(&start));
    options[pd_xon] = start.c_cc[VSTART];
    options[pd_xoff] = start.c_cc[VSTOP];
    int columns, rows;
    window_size(columns, rows);
    options[pd_pag] = page_length(rows);
}

termios host_terminal::line_attributes() const {
    termios wanted = start;
    if (options[pd_eko])
        wanted.c_lflag |= ECHO;
    else
        wanted.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    return wanted;
}

// Only a real change reaches the host: a process in the background would be
// stopped for setting attributes it already has.
void host_terminal::apply(const termios& wanted) {
    termios now;
    if (tcgetattr(fd, &now) != 0) return;
    if (!same_attributes(now, wanted) && tcsetattr(fd, TCSANOW, &wanted) != 0) return;
    last_set = wanted;
    has_set = true;
}

void host_terminal::line_mode() {
    apply(line_attributes());
}

// Keys arrive one at a time and unchanged (Return as CR); the interrupt and
// quit keys still raise their signals.
termios host_terminal::key_attributes() const {
    termios wanted = line_attributes();
    wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | IEXTEN);
    wanted.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
    return wanted;
}

void host_terminal::key_mode() {
    apply(key_attributes());
}

// The shell that let a stopped process go on has its own attributes on the
// terminal; a process waiting in a read takes the terminal back, as long as
// it is in the foreground (one in the background leaves it alone).
void host_terminal::on_continue(int) {
    int saved = errno;
    for (int i = 0; i < terminal_count; i++) {
        host_terminal& terminal = terminals[i];
        if (terminal.read_waits == nothing || tcgetpgrp(terminal.fd) != getpgrp()) continue;
        terminal.apply(terminal.read_waits == keys ? terminal.key_attributes()
                                                   : terminal.line_attributes());
    }
    errno = saved;
}

void host_terminal::window_size(int& columns, int& rows) const {
    winsize size{};
    bool known = ioctl(fd, TIOCGWINSZ, &size) == 0;
    columns = known && size.ws_col ? size.ws_col : 80;
    rows = known && size.ws_row ? size.ws_row : 24;
}

// PD.PAG follows the window until the program sets a page length of its own.
void host_terminal::get_options(uint8_t (&area)[option_size]) {
    if (!page_set) {
        int columns, rows;
        window_size(columns, rows);
        options[pd_pag] = page_length(rows);
    }
    memcpy(area, options, option_size);
}

void host_terminal::set_options(const uint8_t (&area)[option_size]) {
    int columns, rows;
    window_size(columns, rows);
    page_set = area[pd_pag] != page_length(rows);
    memcpy(options + 1, area + 1, option_size - 1); // the device type stays what it is
    line_mode();
}

// A forked child gives the terminal back as its parent had it at the fork.
void host_terminal::after_fork_in_child() {
    forked_child = 1;
    for (int i = 0; i < terminal_count; i++) {
        tcgetattr(terminals[i].fd, &terminals[i].give_back);
        terminals[i].has_set = false;
    }
}

// A child gives the terminal back only while it is as the child left it:
// a parent that ended at the same moment (Ctrl-C reaches both) has already
// given it back to the user, and the child must not undo that.
void restore_host_terminal() {
    for (int i = 0; i < terminal_count; i++) {
        host_terminal& terminal = terminals[i];
        termios now;
        if (forked_child && (!terminal.has_set || tcgetattr(terminal.fd, &now) != 0 ||
                             !same_attributes(now, terminal.last_set)))
            continue;
        terminal.apply(terminal.give_back);
    }
}

void settle_host_terminal() {
    for (int i = 0; i < terminal_count; i++)
        terminals[i].line_mode();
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
    const char* stdio_mode = (mode & 3) == 3 ? "r+" : (mode & 3) == 2 ? "w" : "r";
    FILE* stream = fopen(host_path, stdio_mode);
    if (!stream) return nullptr;
    // Keys are read from the host descriptor: stdio must not read ahead.
    if ((mode & 3) != 2 && (mode & 3) != 3) setvbuf(stream, nullptr, _IONBF, 0);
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
    case kind::file: own_options[pd_dtp] = 1; break;
    case kind::pipe: own_options[pd_dtp] = 2; break;
    default: memcpy(own_options, usual_options, sizeof own_options);
    }
}

int fdterm::close() {
    if (refs == 1 && input) fclose(input);
    return fdstream::close();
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
    terminal->read_waits = host_terminal::keys;
    terminal->key_mode();
    flush_waiting_output();
    uint8_t end_key = terminal->options[pd_eof];
    int got = 0;
    while (got < count) {
        uint8_t key;
        ssize_t n = ::read(fileno(from), &key, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (got == 0 && end_key != 0 && key == end_key) break;
        buffer[got++] = key;
    }
    terminal->read_waits = host_terminal::nothing;
    terminal->line_mode();
    if (got == 0) {
        error = 211;
        return -1;
    }
    return got;
}

// A terminal's end of input (the end-of-file key at the start of a line)
// ends one read only; the next one waits for keys again.
int fdterm::readln(uint8_t* buffer, int count) {
    FILE* lines = reading_stream();
    if (!terminal) {
        if (stream_kind != kind::file) flush_waiting_output();
        return read_line(lines, buffer, count, true);
    }
    clearerr(lines);
    terminal->read_waits = host_terminal::a_line; // before the prompt shows
    flush_waiting_output();
    int got = read_line(lines, buffer, count, true);
    terminal->read_waits = host_terminal::nothing;
    return got;
}

// Bytes the host refuses are reported, with the count that went out.
int fdterm::write(const uint8_t* buffer, int count) {
    size_t written = fwrite(buffer, 1, static_cast<size_t>(count), stream);
    if (written < static_cast<size_t>(count)) error = 245;
    return static_cast<int>(written);
}

int fdterm::writln(const uint8_t* buffer, int count) {
    int written = 0;
    while (written < count) {
        uint8_t ch = buffer[written];
        if (fputc(ch, stream) == EOF || (ch == carriage_return && fputc('\n', stream) == EOF)) {
            error = 245;
            break;
        }
        written++;
        if (ch == carriage_return) break;
    }
    return written;
}

void fdterm::get_options(uint8_t (&area)[host_terminal::option_size]) {
    if (terminal)
        terminal->get_options(area);
    else
        memcpy(area, own_options, sizeof area);
}

void fdterm::set_options(const uint8_t (&area)[host_terminal::option_size]) {
    if (terminal)
        terminal->set_options(area);
    else
        memcpy(own_options + 1, area + 1, sizeof own_options - 1);
}

void fdterm::getstt(os9& machine) {
    bool character_path = stream_kind == kind::terminal || stream_kind == kind::character_device;
    uint8_t code = machine.b;
    if ((code == 14 || code == 0x26) && !character_path) code = 0xFF; // files and pipes: unknown
    switch (code) {
    case 0: { // SS.Opt
        uint8_t area[host_terminal::option_size];
        get_options(area);
        write_option_area(machine, area);
        break;
    }
    case 14: { // SS.DevNm, with bit 7 set on the last character as OS-9 writes names
        const char name[] = "term";
        for (int i = 0; i < 4; i++)
            machine.write(static_cast<uint16_t>(machine.x + i),
                          static_cast<uint8_t>(name[i] | (i == 3 ? 0x80 : 0)));
        break;
    }
    case 0x26: { // SS.ScSiz
        int columns = 80, rows = 24;
        if (terminal) terminal->window_size(columns, rows);
        machine.x = static_cast<uint16_t>(columns);
        machine.y = static_cast<uint16_t>(rows);
        break;
    }
    default: machine.set_error(208);
    }
}

void fdterm::setstt(os9& machine) {
    switch (machine.b) {
    case 0: { // SS.Opt: kept and reported back; echo takes effect on the host
        uint8_t area[host_terminal::option_size];
        read_option_area(machine, area);
        set_options(area);
        break;
    }
    case 2: // SS.Size
        break;
    default: machine.set_error(208);
    }
}
