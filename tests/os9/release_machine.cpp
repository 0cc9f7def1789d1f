/*
 * Takes a machine apart: gathers its descriptors and drivers in sets, closes and deletes the
 * descriptors, then deletes the drivers and the machine.
 */
#include "tests/os9/release_machine.h"

#include "os9/io/devdrvr.h"
#include "os9/io/devterm.h"
#include "os9/io/fdes.h"

#include <cstdio>
#include <iterator>
#include <set>

namespace {
bool wraps_standard_stream(fdes* path) {
    auto* terminal = dynamic_cast<fdterm*>(path);
    return terminal &&
           (terminal->stream == stdin || terminal->stream == stdout || terminal->stream == stderr);
}
} // namespace

void release_machine(os9* machine) {
    // One descriptor may stand under several path numbers; the set has it deleted once.
    std::set<fdes*> descriptors(std::begin(machine->paths), std::end(machine->paths));
    descriptors.erase(nullptr);
    std::set<devdrvr*> drivers(machine->names.devices,
                               machine->names.devices + machine->names.ndevices);
    for (fdes* path : descriptors) {
        drivers.insert(path->device); // the standard paths' own terminal driver
        if (!wraps_standard_stream(path)) {
            // However many paths shared it, this single close counts as the last.
            path->refs = 1;
            path->close();
        }
        delete path;
    }
    for (devdrvr* driver : drivers)
        delete driver;
    delete machine;
}
