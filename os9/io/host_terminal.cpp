// The host terminals OS-9 paths are on. Their table is plain static data,
// so the signal path can give every terminal back as it was found.
#include "os9/io/host_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os9/kernel/system_area.h"

namespace {

constexpr int most_terminals = 4;
// Plain data only: the signal path reads it, and it must be ready before
// any constructor runs.
constinit host_terminal terminals[most_terminals]{};
constinit volatile sig_atomic_t terminal_count = 0;
// This process is a forked child of the run: its parent owns the terminal.
constinit volatile sig_atomic_t forked_child = 0;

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
        struct sigaction current {};
        sigaction(signal_number, nullptr, &current);
        if (current.sa_handler != SIG_DFL) continue; // someone else's, or ignored
        struct sigaction handler {};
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
    added.has_set = false;
    added.read_waits = nothing;
    added.options = added.own_options;
    added.page_set = &added.own_page_set;
    added.own_page_set = false;
    added.initial_options();
    // The first process of the run to see the terminal gives the section its
    // start; the others share it.
    if (system_area::terminal_entry* shared = system_area::run().terminal(
            controlling_terminal ? 0 : info.st_rdev, added.own_options)) {
        added.options = shared->options;
        added.page_set = &shared->page_set;
    }
    if (terminal_count == 0) {
        watch_ways_out();
        pthread_atfork(nullptr, nullptr, after_fork_in_child);
        struct sigaction handler {};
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
    options[pd_int] = start.c_cc[VINTR] == _POSIX_VDISABLE ? 0 : start.c_cc[VINTR];
    options[pd_qut] = start.c_cc[VQUIT] == _POSIX_VDISABLE ? 0 : start.c_cc[VQUIT];
    options[pd_bau] = baud_code(cfgetospeed(&start));
    options[pd_xon] = start.c_cc[VSTART];
    options[pd_xoff] = start.c_cc[VSTOP];
    int columns, rows;
    window_size(columns, rows);
    options[pd_pag] = page_length(rows);
}

// PD.INT and PD.QUT are the keys that interrupt and abort (0: none).
termios host_terminal::line_attributes() const {
    termios wanted = start;
    if (options[pd_eko])
        wanted.c_lflag |= ECHO;
    else
        wanted.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    wanted.c_cc[VINTR] = options[pd_int] ? options[pd_int] : _POSIX_VDISABLE;
    wanted.c_cc[VQUIT] = options[pd_qut] ? options[pd_qut] : _POSIX_VDISABLE;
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
// quit keys still raise their signals. The reader echoes each key itself,
// so that a control key shows as itself, not in the host's caret form.
termios host_terminal::key_attributes() const {
    termios wanted = line_attributes();
    wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | IEXTEN | ECHO);
    wanted.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
    return wanted;
}

void host_terminal::key_mode() {
    apply(key_attributes());
}

termios host_terminal::edit_attributes() const {
    termios wanted = key_attributes();
    wanted.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
    return wanted;
}

void host_terminal::edit_mode() {
    apply(edit_attributes());
}

// The shell that let a stopped process go on has its own attributes on the
// terminal; a process waiting in a read takes the terminal back, as long as
// it is in the foreground (one in the background leaves it alone).
void host_terminal::on_continue(int) {
    int saved = errno;
    for (int i = 0; i < terminal_count; i++) {
        host_terminal& terminal = terminals[i];
        if (terminal.read_waits == nothing || tcgetpgrp(terminal.fd) != getpgrp()) continue;
        terminal.apply(terminal.read_waits == keys      ? terminal.key_attributes()
                       : terminal.read_waits == editing ? terminal.edit_attributes()
                                                        : terminal.line_attributes());
    }
    errno = saved;
}

void host_terminal::note_use() {
    system_area::run().terminal_user.store(getpid());
}

void host_terminal::echo(uint8_t key) {
    if (::write(fd, &key, 1) == 1) return;
    // This process's copy of the terminal may be open for reading only.
    if (isatty(STDOUT_FILENO) && ::write(STDOUT_FILENO, &key, 1) < 0) {
    }
}

void host_terminal::window_size(int& columns, int& rows) const {
    winsize size{};
    bool known = ioctl(fd, TIOCGWINSZ, &size) == 0;
    columns = known && size.ws_col ? size.ws_col : 80;
    rows = known && size.ws_row ? size.ws_row : 24;
}

// PD.PAG follows the window until the program sets a page length of its own.
void host_terminal::get_options(uint8_t (&area)[option_size]) {
    if (!*page_set) {
        int columns, rows;
        window_size(columns, rows);
        options[pd_pag] = page_length(rows);
    }
    memcpy(area, options, option_size);
}

void host_terminal::set_options(const uint8_t (&area)[option_size]) {
    int columns, rows;
    window_size(columns, rows);
    *page_set = area[pd_pag] != page_length(rows);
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
