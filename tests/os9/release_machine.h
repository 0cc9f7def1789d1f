// The runner's drivers and descriptors live as long as its process; a test
// that builds a machine releases them itself.
#pragma once

#include "os9/kernel/os9.h"

// Frees a machine made with new, with its paths and devices, without closing
// the host's standard streams.
void release_machine(os9* machine);
