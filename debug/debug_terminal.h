// Where the debugger talks to its user, apart from the program's own
// streams: commands come from standard input when it is a terminal, else
// from the controlling terminal, else from standard input as it is; the
// debugger's output goes to the terminal that is standard output, or to
// standard error when standard output is redirected. While the debugger
// has the terminal it is in line mode with echo; the program's mode is put
// back when the program goes on.
#pragma once

#include <cstdio>
#include <string>
#include <termios.h>

namespace debug {

class debug_terminal {
public:
    // Takes the terminal's attributes as they are now as the line mode;
    // call it before the program sets a mode of its own.
    debug_terminal();
    ~debug_terminal();
    debug_terminal(const debug_terminal&) = delete;
    debug_terminal& operator=(const debug_terminal&) = delete;

    FILE* out() const { return output; }
    // Saves the program's attributes and puts the line mode on.
    void take();
    // Puts the program's attributes back.
    void give_back();
    enum class reading { line, end, stopped };
    // One line without its end. A signal that sets stop (a stop signal of
    // the program's, which halts the machine) ends the wait: stopped.
    reading read_line(std::string& line, const int& stop);

private:
    int input = 0;
    bool own_input = false;
    FILE* output = stderr;
    bool own_output = false;
    bool is_terminal = false;
    bool taken = false;
    termios line_mode{};
    termios program_mode{};
};

} // namespace debug
