// What a terminal of a given width shows for the bytes a program wrote: the
// characters, the line ends, the wrap at the last column (the cursor waits
// there until the next character) and the cursor moves and erases of an
// ANSI terminal (ESC [ n A/B/C/D, K, J). Enough to check a line editor's
// drawing; other sequences are read and dropped.
#pragma once

#include <string>
#include <vector>

class screen_model {
public:
    explicit screen_model(size_t columns) : columns(columns) {}
    void feed(const std::string& bytes);
    // The rows, their trailing blanks cut.
    std::vector<std::string> rows() const;
    size_t row = 0, column = 0; // the cursor

private:
    size_t columns;
    bool wrap_pending = false;
    std::vector<std::string> cells;
    enum { text, after_escape, in_parameters } state = text;
    size_t parameter = 0;

    std::string& row_at(size_t index);
    void put(char c);
    void control(size_t n, char final);
};
