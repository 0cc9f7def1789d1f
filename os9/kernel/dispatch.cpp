// The service-call dispatcher: SWI2 followed by a function-code byte runs
// the matching service on the host and goes on after the code byte.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "os9/defs.h"
#include "os9/io/fdes.h"
#include "os9/kernel/os9.h"

using namespace os9_names;

namespace {
using service = void (*)(os9&);
constexpr int last_code = 0x90;

// Indexed by function code; an empty entry is a code the runner does not serve.
constexpr std::array<service, last_code + 1> services = [] {
    std::array<service, last_code + 1> table{};
    table[0x00] = [](os9& m) { m.f_link(); };
    table[0x01] = [](os9& m) { m.f_load(); };
    table[0x02] = [](os9& m) { m.f_unlink(); };
    table[0x03] = [](os9& m) { m.f_fork(); };
    table[0x04] = [](os9& m) { m.f_wait(); };
    table[0x05] = [](os9& m) { m.f_chain(); };
    table[0x06] = [](os9& m) { m.f_exit(); };
    table[0x07] = [](os9& m) { m.f_mem(); };
    table[0x08] = [](os9& m) { m.f_send(); };
    table[0x09] = [](os9& m) { m.f_icpt(); };
    table[0x0A] = [](os9& m) { m.f_sleep(); };
    table[0x0C] = [](os9& m) { m.f_id(); };
    table[0x0D] = [](os9&) {}; // F$SPrior: one process, no priorities
    table[0x0E] = [](os9& m) { m.f_sswi(); };
    table[0x0F] = [](os9& m) { m.f_perr(); };
    table[0x10] = [](os9& m) { m.f_prsnam(); };
    table[0x11] = [](os9& m) { m.f_cmpnam(); };
    table[0x13] = [](os9& m) { m.f_allbit(); };
    table[0x14] = [](os9& m) { m.f_delbit(); };
    table[0x15] = [](os9& m) { m.f_time(); };
    table[0x16] = [](os9&) {}; // F$STime: the host clock is not the program's to set
    table[0x17] = [](os9& m) { m.f_crc(); };
    table[0x80] = [](os9& m) { m.i_attach(); };
    table[0x81] = [](os9& m) { m.i_detach(); };
    table[0x82] = [](os9& m) { m.i_dup(); };
    table[0x83] = [](os9& m) { m.i_open(1); };
    table[0x84] = [](os9& m) { m.i_open(0); };
    table[0x85] = [](os9& m) { m.i_mdir(); };
    table[0x86] = [](os9& m) { m.i_chdir(); };
    table[0x87] = [](os9& m) { m.i_deletex(0); };
    table[0x88] = [](os9& m) { m.i_seek(); };
    table[0x89] = [](os9& m) { m.i_read(); };
    table[0x8A] = [](os9& m) { m.i_write(); };
    table[0x8B] = [](os9& m) { m.i_rdln(); };
    table[0x8C] = [](os9& m) { m.i_wrln(); };
    table[0x8D] = [](os9& m) { m.i_getstt(); };
    table[0x8E] = [](os9& m) { m.i_setstt(); };
    table[0x8F] = [](os9& m) { m.i_close(); };
    table[0x90] = [](os9& m) { m.i_deletex(1); };
    return table;
}();
} // namespace

void os9::on_swi2() {
    cc &= static_cast<uint8_t>(~C);
    output_may_follow();
    uint8_t code = fetch();
    service handler = code <= last_code ? services[code] : nullptr;
    if (trace_calls) trace_call_begin(code);
    uint8_t caller = process_id;
    if (handler)
        handler(*this);
    else
        refuse_service(code);
    // What other processes of the run loaded shows at $0300 from now on.
    sync_module_directory();
    // A forked child goes on as the new program; the parent traces the call.
    if (process_id != caller)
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
