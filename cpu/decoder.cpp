// The instruction decoder: opcode fetch (two bytes for pages 2 and 3), the
// addressing mode from the mode tables, and one dispatch on the whole code.
// Undefined codes are silent no-operations; SYNC and CWAI, which wait for an
// interrupt that nothing here raises, end the run with a report.
//
// The run loops and execute; the handlers are made in handlers_*.cpp, one
// unit a kind of bus (see cpu/dispatch.h).
#include "cpu/dispatch.h"

namespace {

// Instructions a chain of handlers runs before it returns to the run loop.
constexpr int chain_length = 256;

// The run loop of one kind of machine; the machine's pc is read afresh at
// every entry, as the boundary's work (attend) may move it.
template <Bus Kind> void run_table(mc6809& machine) {
    mc6809::FlagsApart apart(machine);
    machine.chain_budget = chain_length;
    do {
        int left = dispatch<Kind>(machine, machine.pc, chain_length);
        machine.count_chain(chain_length - left);
    } while (!machine.boundary_pending());
    machine.code_in_ram = false;
    machine.data_in_ram = false;
}

} // namespace

void mc6809::execute() {
    FlagsApart apart(*this);
    // Only the checked path sets ir of every instruction as it reads it.
    if (all_ram || code_page(pc)) {
        ir = image_byte(pc);
        if (ir == 0x10 || ir == 0x11)
            ir = static_cast<uint16_t>(ir << 8 | image_byte(static_cast<uint16_t>(pc + 1)));
    }
    chain_budget = 1;
    if (all_ram)
        dispatch<all_ram_bus>(*this, pc, 1);
    else
        dispatch<checked_bus>(*this, pc, 1);
    count_chain(1);
    plain_postbyte = false;
    code_in_ram = false;
    data_in_ram = false;
}

void mc6809::run() {
    halted = 0;
    do {
        if (trace_stream)
            run_traced();
        else if (boundary_pending())
            continue;
        else if (all_ram)
            run_table<all_ram_bus>(*this);
        else
            run_table<checked_bus>(*this);
    } while (serve_boundary());
    plain_postbyte = false;
    status();
}
