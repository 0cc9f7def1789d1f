// The operations are compiled on their own, for callers outside the core,
// and again inside each handler unit (handlers_*.cpp), whose handlers carry
// them inline. There they are inline definitions, so that the units' copies
// do not clash with the library's own; elsewhere CORE_INLINE is nothing.
// The out-of-line ones (cold, noinline, virtual) are left out there
// (CORE_HANDLER_UNIT), so that every call to them reaches the one copy.
#pragma once

#ifndef CORE_INLINE
#define CORE_INLINE
#endif
