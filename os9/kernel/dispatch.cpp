// The service-call dispatcher: SWI2 followed by a function-code byte runs
// the matching service on the host and goes on after the code byte.
#include <cstdio>
#include <cstdlib>

#include "os9/defs.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"
#include "os9/kernel/services.h"

using namespace os9_names;

void os9::on_swi2() {
    cc &= static_cast<uint8_t>(~C);
    output_may_follow();
    uint8_t code = fetch();
    const service* row = find_service(code);
    if (trace_calls) trace_call_begin(code);
    uint8_t caller = process.id;
    if (row && row->handler)
        (this->*row->handler)();
    else
        refuse_service(code);
    // What other processes of the run loaded shows at $0300 from now on.
    sync_module_directory();
    // A forked child goes on as the new program; the parent traces the call.
    if (process.id != caller)
        traced_call[0] = '\0';
    else if (trace_calls)
        trace_call_end(code);
}

// As the OS-9 kernel answers a code it has no routine for; the program
// decides what to do about it. The user hears of each code once.
void os9::refuse_service(uint8_t code) {
    uint8_t& reported = unknown_reported[code / 8];
    uint8_t bit = static_cast<uint8_t>(1 << (code % 8));
    if (!(reported & bit)) {
        reported |= bit;
        const char* name = service_name(code);
        fflush(stdout);
        if (name)
            fprintf(stderr, "os9run: service $%02x (%s) not provided\n", code, name);
        else
            fprintf(stderr, "os9run: service $%02x not provided\n", code);
    }
    set_error(E_UnkSvc);
}

int os9::set_error(int code) {
    if (code != 0) {
        cc |= C;
        b = static_cast<uint8_t>(code);
    }
    return code;
}
