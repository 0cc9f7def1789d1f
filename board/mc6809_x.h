// The 6809 with a status display: a view of the registers and of the
// memory around the system stack pointer, laid out as text items at
// (column, row) positions on a 38 x 13 character screen.
#pragma once

#include "cpu/mc6809.h"

class mc6809_X : public virtual mc6809 {
public:
    // Builds the whole view through put_text. Called from the board's alarm
    // handler too, so it only reads registers and the memory image.
    void status() override;

    // The display's one output path. Nothing is rendered here; a renderer
    // (a full-screen terminal view, a window) overrides it.
    virtual void put_text(int column, int row, const char* text, int highlight);

    // Standard output is buffered on the board: what the program wrote goes
    // out when the board's timer asks for attention, and before a report.
    void attend() override;
    void invalid(const char* text) override;
    // How the board's buffered output is flushed; standard output's stdio
    // buffer here.
    virtual void flush_output();

    ~mc6809_X() override = default;

private:
    void show_registers();
    void show_stack_memory();
};
