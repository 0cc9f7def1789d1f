// I$ReadLn on a terminal: the line is edited here, as OS-9's terminal file
// manager edits it, with the keys of the path's options (PD.BSP, PD.DEL,
// PD.EOF, PD.RPR, PD.DUP) and the keys people expect (the arrows, Home,
// End, Ctrl-A, Ctrl-E, Up and Down through the lines entered before). The
// text written to the terminal since the last line end (the prompt) stays
// on screen whenever the line is drawn again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class host_terminal;

class line_editor {
public:
    // What a read ended with besides a line.
    static constexpr int end_of_file = -1;
    static constexpr int interrupted = -2; // the interrupt or quit key
    static constexpr int host_error = -3;

    // Reads one line from the terminal at in_fd, echoing on out_fd, into
    // buffer: at most count bytes, the last a CR. Returns the count, or one
    // of the codes above; after the interrupt or quit key, signal_code is
    // S$Intrpt (3) or S$Abort (2).
    static int read_line(host_terminal& terminal, int in_fd, int out_fd, uint8_t* buffer, int count,
                         int& signal_code);

    // Output written to a terminal: what follows its last line end is the
    // prompt of the next read.
    static void note_output(const uint8_t* bytes, int count);

private:
    std::string line;
    size_t cursor = 0;
    size_t limit = 0; // the most characters the line may hold
    bool echo = true;
    uint8_t overflow = 0x07; // shown when the line is full (PD.OVF)
    int out_fd = -1;
    // Where Up and Down are in the history; history.size() is the line
    // being typed, kept in draft while older lines are shown.
    size_t shown = 0;
    std::string draft;

    // Where the terminal's cursor is, counted in characters from the start
    // of the row the prompt begins on (a line wider than the window wraps
    // onto the rows below).
    size_t shown_at = 0;

    size_t prompt_size() const;
    size_t columns() const;
    void show(const std::string& text) const;
    // The moves from the cursor's place to position (counted as shown_at).
    std::string moves_to(size_t position) const;
    // After text that ended in the window's last column: the moves of the
    // cursor to the next row's start, where the terminal would put the next
    // character.
    std::string settle_wrap() const;
    void redraw();
    void insert(uint8_t key);
    void erase_before();
    void erase_at();
    void move_to(size_t position);
    void replace_line(const std::string& text);
    void recall(int step);

    static std::vector<std::string>& history();
    static void remember(const std::string& entered);
};
