// The handlers of one kind of bus (checked), with every
// operation inline; see cpu/dispatch.h.
#include "cpu/handlers_unit.h"

constinit const HandlerTable checked_handlers = handlers<Page1, checked_bus>();

[[gnu::noinline]] int dispatch_checked(mc6809& machine, uint16_t pc, int budget) {
    machine.data_in_ram = false; // as the instruction before may have left it
    uint8_t code = machine.read_byte(pc);
    machine.ir = code;
    return checked_handlers[code](machine, pc, budget);
}
