// A program on the slave side of a pseudo-terminal, as its controlling
// terminal; the test types on the master side as a person does and reads
// the screen, and checks the terminal's attributes after the run.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>

class terminal_run {
public:
    termios before{};   // the slave's attributes before the run
    std::string screen; // everything shown so far
    int exit_status = -1;
    int signal = 0;

    // Opens the terminal, with the attributes a user's shell leaves (line
    // editing, signals, echo), and runs program in a child on its slave
    // side, its signals as a shell leaves them; program starts the program
    // (an exec) and does not return.
    // settings, when given, changes those attributes first (another key,
    // another mode). False when no pseudo-terminal can be had (the test
    // then skips).
    bool start(const std::function<void()>& program,
               const std::function<void(termios&)>& settings = {});
    ~terminal_run();
    terminal_run() = default;
    terminal_run(const terminal_run&) = delete;
    terminal_run& operator=(const terminal_run&) = delete;
    // Types the text as a person does, one key at a time.
    void type(const std::string& keys, int pause_ms = 5) const;
    // Reads the screen until it contains the text; false after timeout_ms.
    bool expect(const std::string& text, int timeout_ms = 10000);
    // The same, for the text shown at from or later (after a mark).
    bool expect_after(size_t from, const std::string& text, int timeout_ms = 10000);
    // Waits for os9run to end (killed after timeout_ms); false if it was killed.
    bool finish(int timeout_ms = 10000);
    // Reads what the terminal still holds for the screen.
    void drain();
    // The slave's attributes now, e.g. after the run.
    termios attributes() const;
    bool attributes_restored() const;
    pid_t child = -1;
    int master = -1;
    int slave = -1; // kept open so the attributes can be read after the run
};

bool same_attributes(const termios& x, const termios& y);
