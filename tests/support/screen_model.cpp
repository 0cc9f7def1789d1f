/*
 * Replays a byte stream onto a grid of blank-padded rows. feed sorts each byte by parser state and
 * passes printable ones to put and finished escape sequences to control; both act on the shared
 * cursor. The state outlives a call, so a sequence may be split between two feeds.
 */
#include "tests/support/screen_model.h"

#include <algorithm>

// Rows are added only when touched, each at full width, so put and control can index any column.
// Growing cells can invalidate a reference returned earlier.
std::string& screen_model::row_at(size_t index) {
    while (cells.size() <= index)
        cells.emplace_back(columns, ' ');
    return cells[index];
}

void screen_model::put(char c) {
    // The wrap happens before the next character, not after the last one. At width 3, abc leaves
    // the cursor in column 2 with the wrap pending; d then lands in row 1, column 0.
    if (wrap_pending) {
        wrap_pending = false;
        column = 0;
        row++;
    }
    row_at(row)[column] = c;
    if (column + 1 == columns)
        wrap_pending = true;
    else
        column++;
}

void screen_model::control(size_t n, char final) {
    // A missing or zero count means one step; K and J erase from the cursor on whatever the count.
    if (n == 0) n = 1;
    wrap_pending = false;
    std::string& here = row_at(row);
    switch (final) {
    case 'A': row = n > row ? 0 : row - n; break;
    case 'B': row += n; break;
    case 'C': column = std::min(columns - 1, column + n); break;
    case 'D': column = n > column ? 0 : column - n; break;
    case 'K': here.replace(column, columns - column, columns - column, ' '); break;
    case 'J':
        here.replace(column, columns - column, columns - column, ' ');
        // row_at has already made the cursor's row exist, so this can only drop the rows below it.
        cells.resize(row + 1);
        break;
    default: break;
    }
}

// ESC, then [ and the parameters (digits and ;) up to the final byte; an
// ESC not followed by [ takes one more byte.
void screen_model::feed(const std::string& bytes) {
    for (char c : bytes) {
        if (state == after_escape) {
            state = c == '[' ? in_parameters : text;
            parameter = 0;
            continue;
        }
        if (state == in_parameters) {
            if (c >= '0' && c <= '9')
                parameter = parameter * 10 + static_cast<size_t>(c - '0');
            else if (c >= 0x40 && c <= 0x7E) {
                control(parameter, c);
                state = text;
            }
            continue;
        }
        switch (c) {
        case '\x1b': state = after_escape; break;
        case '\r':
            column = 0;
            wrap_pending = false;
            break;
        case '\n':
            // Moves down without touching the column; the return to column 0 needs its own
            // carriage return.
            row++;
            wrap_pending = false;
            break;
        case '\b':
            if (column > 0) column--;
            wrap_pending = false;
            break;
        default:
            // The cast keeps bytes from 0x80 up, which a signed char would make negative; each
            // takes one cell.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) put(c);
            break;
        }
    }
}

std::vector<std::string> screen_model::rows() const {
    std::vector<std::string> shown;
    for (std::string text : cells) {
        // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        shown.push_back(text);
    }
    return shown;
}
