// The name space's look-ups as the services make them: names in this
// machine's memory, a missing device in its trace, failures as error codes.
#include "os9/defs.h"
#include "os9/kernel/os9.h"

using namespace os9_names;

uint16_t os9::make_path(const uint8_t* source, char* result, int use_exec_dir) {
    return names.make_path(source, result, use_exec_dir, memory);
}

devdrvr* os9::find_device(const char* path) {
    return names.find_device(path, trace_level ? trace_out() : nullptr);
}

devdrvr* os9::path_device(const char* path) {
    if (!path[0]) {
        set_error(E_BPNam);
        return nullptr;
    }
    devdrvr* device = find_device(path);
    if (!device) set_error(E_MNF);
    return device;
}
