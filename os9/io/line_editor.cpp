// The line editor of terminal reads. It draws relative to the start of the
// row the prompt begins on: the prompt kept from the output, then the line,
// then an erase to the screen's end, so that nothing the program wrote
// before the read is lost. A line wider than the window wraps: the editor
// counts where the cursor is from that row's start, in the window's width.
#include "os9/io/line_editor.h"
#include "os9/defs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "os9/io/host_terminal.h"

using namespace os9_names;

namespace {

constexpr uint8_t carriage_return = 0x0D, line_feed = 0x0A, escape = 0x1B, delete_key = 0x7F,
                  backspace = 0x08, ctrl_a = 0x01, ctrl_b = 0x02, ctrl_e = 0x05, ctrl_f = 0x06;
constexpr int pd_eko = 4, pd_bsp = 9, pd_del = 10, pd_eof = 12, pd_rpr = 13, pd_dup = 14,
              pd_ovf = 19;
constexpr size_t prompt_most = 256;
constexpr size_t history_most = 1000;
// How long the rest of an escape sequence may take after its ESC.
constexpr int sequence_wait_ms = 60;

std::string prompt_tail;
bool history_loaded = false;

void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

// One key byte: 1, 0 at the end of input, -1 on a host error. With a
// timeout, 0 also when nothing came in time.
int read_key(int fd, uint8_t& key, int timeout_ms = -1) {
    for (;;) {
        if (timeout_ms >= 0) {
            pollfd wanted{fd, POLLIN, 0};
            int ready = poll(&wanted, 1, timeout_ms);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return 0;
        }
        ssize_t n = ::read(fd, &key, 1);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 ? 1 : n == 0 ? 0 : -1;
    }
}

// The keys that arrive as escape sequences.
enum class move { none, left, right, up, down, home, end, erase };

// After an ESC: the sequence's meaning; none for one not known (its bytes
// are dropped) and for an ESC alone (lone set).
move read_sequence(int fd, bool& lone) {
    uint8_t kind;
    lone = read_key(fd, kind, sequence_wait_ms) != 1;
    if (lone || (kind != '[' && kind != 'O')) return move::none;
    uint8_t key;
    int number = 0;
    while (read_key(fd, key, sequence_wait_ms) == 1) {
        if (key >= '0' && key <= '9') {
            number = number * 10 + (key - '0');
            continue;
        }
        if (key == ';') continue;
        switch (key) {
        case 'A': return move::up;
        case 'B': return move::down;
        case 'C': return move::right;
        case 'D': return move::left;
        case 'H': return move::home;
        case 'F': return move::end;
        case '~':
            return number == 1 || number == 7   ? move::home
                   : number == 4 || number == 8 ? move::end
                   : number == 3                ? move::erase
                                                : move::none;
        default: return move::none;
        }
    }
    return move::none;
}

const char* history_file() {
    const char* file = getenv("OS9RUN_HISTORY");
    return file && *file ? file : nullptr;
}

} // namespace

std::vector<std::string>& line_editor::history() {
    static std::vector<std::string> lines;
    if (!history_loaded) {
        history_loaded = true;
        if (const char* name = history_file())
            if (FILE* file = fopen(name, "r")) {
                char text[512];
                while (fgets(text, sizeof text, file)) {
                    text[strcspn(text, "\r\n")] = 0;
                    if (*text) lines.emplace_back(text);
                }
                fclose(file);
                if (lines.size() > history_most)
                    lines.erase(lines.begin(), lines.end() - history_most);
            }
    }
    return lines;
}

// A line entered joins the history unless it is empty or the same as the
// one before; OS9RUN_HISTORY keeps it for later runs.
void line_editor::remember(const std::string& entered) {
    std::vector<std::string>& lines = history();
    if (entered.empty() || (!lines.empty() && lines.back() == entered)) return;
    lines.push_back(entered);
    if (lines.size() > history_most) lines.erase(lines.begin());
    if (const char* name = history_file())
        if (FILE* file = fopen(name, "a")) {
            fprintf(file, "%s\n", entered.c_str());
            fclose(file);
        }
}

void line_editor::note_output(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; i++) {
        uint8_t byte = bytes[i];
        if (byte == carriage_return || byte == line_feed)
            prompt_tail.clear();
        else if (prompt_tail.size() < prompt_most)
            prompt_tail += static_cast<char>(byte);
    }
}

size_t line_editor::prompt_size() const {
    return prompt_tail.size();
}

// Asked at every draw: the window may have changed since.
size_t line_editor::columns() const {
    winsize size{};
    if (ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void line_editor::show(const std::string& text) const {
    if (echo) write_all(out_fd, text.data(), text.size());
}

std::string line_editor::moves_to(size_t position) const {
    size_t width = columns();
    size_t from_row = shown_at / width, to_row = position / width;
    if (from_row == to_row) {
        if (position < shown_at) return "\x1b[" + std::to_string(shown_at - position) + "D";
        if (position > shown_at) return "\x1b[" + std::to_string(position - shown_at) + "C";
        return "";
    }
    std::string moves = from_row > to_row ? "\x1b[" + std::to_string(from_row - to_row) + "A"
                                          : "\x1b[" + std::to_string(to_row - from_row) + "B";
    moves += "\r";
    if (position % width != 0) moves += "\x1b[" + std::to_string(position % width) + "C";
    return moves;
}

std::string line_editor::settle_wrap() const {
    return shown_at > 0 && shown_at % columns() == 0 ? "\r\n" : "";
}

// The prompt's rows again from their start: the prompt, the line, the rest
// of the screen erased (after the wrap is settled, as an erase in the last
// column would take its character), the cursor back where it is in the
// line.
void line_editor::redraw() {
    size_t rows_up = shown_at / columns();
    std::string text = rows_up > 0 ? "\x1b[" + std::to_string(rows_up) + "A\r" : "\r";
    text += prompt_tail + line;
    shown_at = prompt_size() + line.size();
    text += settle_wrap() + "\x1b[J" + moves_to(prompt_size() + cursor);
    show(text);
    shown_at = prompt_size() + cursor;
}

void line_editor::insert(uint8_t key) {
    if (line.size() >= limit) {
        show(std::string(1, static_cast<char>(overflow)));
        return;
    }
    line.insert(cursor, 1, static_cast<char>(key));
    cursor++;
    if (cursor == line.size()) {
        shown_at++;
        show(static_cast<char>(key) + settle_wrap());
    } else {
        redraw();
    }
}

void line_editor::erase_before() {
    if (cursor == 0) return;
    line.erase(--cursor, 1);
    // Back over the character and blank it, unless it was the last of the
    // row above.
    if (cursor == line.size() && shown_at % columns() != 0) {
        show("\b \b");
        shown_at--;
    } else {
        redraw();
    }
}

void line_editor::erase_at() {
    if (cursor == line.size()) return;
    line.erase(cursor, 1);
    redraw();
}

void line_editor::move_to(size_t position) {
    if (position == cursor) return;
    show(moves_to(prompt_size() + position));
    cursor = position;
    shown_at = prompt_size() + position;
}

void line_editor::replace_line(const std::string& text) {
    line = text.substr(0, limit);
    cursor = line.size();
    redraw();
}

// Up (step -1) and Down (+1) through the lines entered before.
void line_editor::recall(int step) {
    std::vector<std::string>& lines = history();
    if (step < 0 && shown == 0) return;
    if (step > 0 && shown >= lines.size()) return;
    if (shown == lines.size()) draft = line;
    shown = static_cast<size_t>(static_cast<long>(shown) + step);
    replace_line(shown == lines.size() ? draft : lines[shown]);
}

int line_editor::read_line(host_terminal& terminal, int in_fd, int out_fd, uint8_t* buffer,
                           int count, int& signal_code) {
    if (count <= 0) return 0;
    const uint8_t* options = terminal.options;
    line_editor editor;
    editor.out_fd = out_fd;
    editor.echo = options[pd_eko] != 0;
    editor.limit = static_cast<size_t>(count - 1);
    if (options[pd_ovf]) editor.overflow = options[pd_ovf];
    editor.shown = history().size();
    editor.shown_at = editor.prompt_size();
    const cc_t interrupt_key = terminal.host_key(VINTR), quit_key = terminal.host_key(VQUIT),
               suspend_key = terminal.host_key(VSUSP);
    int result = 0;
    for (;;) {
        uint8_t key;
        int got = read_key(in_fd, key);
        if (got <= 0) {
            // The host's end of input (a hang-up): the line so far, else the end.
            if (editor.line.empty()) {
                result = got == 0 ? end_of_file : host_error;
                break;
            }
            key = carriage_return;
        }
        if (key == carriage_return || key == line_feed) {
            editor.move_to(editor.line.size());
            // A line that filled its last row has the cursor on a new one.
            if (editor.shown_at == 0 || editor.shown_at % editor.columns() != 0)
                editor.show("\r\n");
            remember(editor.line);
            memcpy(buffer, editor.line.data(), editor.line.size());
            buffer[editor.line.size()] = carriage_return;
            result = static_cast<int>(editor.line.size()) + 1;
            break;
        }
        if (key != 0 && (key == interrupt_key || key == quit_key)) {
            editor.show(key == interrupt_key ? "^C" : "^\\");
            signal_code = key == interrupt_key ? S_Intrpt : S_Abort;
            result = interrupted;
            prompt_tail.clear();
            kill(0, key == interrupt_key ? SIGINT : SIGQUIT);
            break;
        }
        if (key != 0 && key == suspend_key) {
            terminal.line_mode();
            kill(0, SIGTSTP);
            terminal.edit_mode(); // back in the foreground, on a row of its own
            editor.shown_at = 0;
            editor.redraw();
            continue;
        }
        if (key == escape) {
            bool lone;
            move where = read_sequence(in_fd, lone);
            if (lone && options[pd_eof] == escape && editor.line.empty()) {
                result = end_of_file;
                break;
            }
            switch (where) {
            case move::left:
                if (editor.cursor > 0) editor.move_to(editor.cursor - 1);
                break;
            case move::right:
                if (editor.cursor < editor.line.size()) editor.move_to(editor.cursor + 1);
                break;
            case move::home: editor.move_to(0); break;
            case move::end: editor.move_to(editor.line.size()); break;
            case move::up: editor.recall(-1); break;
            case move::down: editor.recall(1); break;
            case move::erase: editor.erase_at(); break;
            case move::none: break;
            }
            continue;
        }
        // The end-of-file key typed ahead while the terminal was still in
        // the host's line mode reaches the editor as a NUL.
        if (key == 0 && editor.line.empty()) {
            result = end_of_file;
            break;
        }
        if (key == options[pd_eof] && key != 0) {
            if (editor.line.empty()) {
                result = end_of_file;
                break;
            }
            continue;
        }
        // OS-9's repeat key on an empty line brings back the line before;
        // Ctrl-A, its usual key, otherwise goes to the start of the line.
        if (key == options[pd_dup] && key != 0 && editor.line.empty()) {
            if (!history().empty()) editor.replace_line(history().back());
            continue;
        }
        if (key == options[pd_bsp] || key == backspace || key == delete_key) {
            editor.erase_before();
        } else if (key == options[pd_del] && key != 0) {
            editor.line.clear();
            editor.cursor = 0;
            editor.redraw();
        } else if (key == options[pd_rpr] && key != 0) {
            editor.move_to(editor.line.size());
            editor.show("\r\n");
            editor.shown_at = 0;
            editor.redraw();
        } else if (key == ctrl_a) {
            editor.move_to(0);
        } else if (key == ctrl_e) {
            editor.move_to(editor.line.size());
        } else if (key == ctrl_b) {
            if (editor.cursor > 0) editor.move_to(editor.cursor - 1);
        } else if (key == ctrl_f) {
            if (editor.cursor < editor.line.size()) editor.move_to(editor.cursor + 1);
        } else if (key >= 0x20 || key == '\t') {
            editor.insert(key);
        }
    }
    if (result != interrupted) prompt_tail.clear();
    return result;
}
