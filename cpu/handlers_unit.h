// What a unit of handlers includes: the dispatch and, in an optimized
// build, every operation as an inline definition, so that the handlers
// carry them (the sanitizer builds call them instead).
#pragma once

#include "cpu/dispatch.h"

#ifndef HANDLERS_CALL_OPERATIONS
#define CORE_INLINE inline
#define CORE_HANDLER_UNIT // the out-of-line ones are left to the library
#include "cpu/addressing.cpp"
#include "cpu/arithmetic.cpp"
#include "cpu/control.cpp"
#include "cpu/load_store.cpp"
#include "cpu/logic.cpp"
#include "cpu/transfer.cpp"
#endif
