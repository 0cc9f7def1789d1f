// The handlers of one kind of bus (code in ram), with every
// operation inline; see cpu/dispatch.h.
#include "cpu/handlers_unit.h"

constinit const HandlerTable code_in_ram_handlers = handlers<Page1, code_in_ram_bus>();
