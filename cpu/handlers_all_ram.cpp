// The handlers of one kind of bus (all ram), with every
// operation inline; see cpu/dispatch.h.
#include "cpu/handlers_unit.h"

constinit const HandlerTable all_ram_handlers = handlers<Page1, all_ram_bus>();
