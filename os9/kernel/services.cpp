// The service table. The handlers live by OS-9's groups of services:
// modules (modules.cpp), processes and signals (process.cpp, signals.cpp,
// errors.cpp for F$PErr), memory (memory.cpp), time (time.cpp) and I/O
// (attach.cpp, os9/io/io_services.cpp).
#include "os9/kernel/services.h"

#include <array>

#include "os9/defs.h"

using namespace os9_names;
using namespace service_registers;

namespace {

// Each row gives the code, the name, the handler and two register masks, in and out. The masks are
// sums of bits: ra | rx | name is 1 + 8 + 64 = 73, so A and X go in and X points at a name. rd is
// a bit of its own (4), not ra | rb (3). A nullptr handler marks a code that has a name and
// registers but no method to run. Rows may stand in any order, as rows finds them by code.
constexpr service services[] = {
    {F_Link, "F$Link", &os9::f_link, ra | rx | name, ra | rb | rx | ry | ru},
    {F_Load, "F$Load", &os9::f_load, ra | rx | name, ra | rb | rx | ry | ru},
    {F_UnLink, "F$UnLink", &os9::f_unlink, ru, none},
    {F_Fork, "F$Fork", &os9::f_fork, ra | rb | rx | name | ry | ru, ra | rx},
    {F_Wait, "F$Wait", &os9::f_wait, none, ra | rb},
    {F_Chain, "F$Chain", &os9::f_chain, ra | rb | rx | name | ry | ru, none},
    {F_Exit, "F$Exit", &os9::f_exit, rb, none},
    {F_Mem, "F$Mem", &os9::f_mem, rd, rd | ry},
    {F_Send, "F$Send", &os9::f_send, ra | rb, none},
    {F_Icpt, "F$Icpt", &os9::f_icpt, rx | ru, none},
    {F_Sleep, "F$Sleep", &os9::f_sleep, rx, rx},
    {F_SSpd, "F$SSpd", nullptr, ra, none},
    {F_ID, "F$ID", &os9::f_id, none, ra | ry},
    {F_SPrior, "F$SPrior", &os9::f_sprior, ra | rb, none},
    {F_SSWI, "F$SSWI", &os9::f_sswi, ra | rx, none},
    {F_PErr, "F$PErr", &os9::f_perr, ra | rb, none},
    {F_PrsNam, "F$PrsNam", &os9::f_prsnam, rx | name, rb | rx | ry},
    {F_CmpNam, "F$CmpNam", &os9::f_cmpnam, rb | rx | ry, none},
    {F_SchBit, "F$SchBit", nullptr, rd | rx | ry | ru, rd | ry},
    {F_AllBit, "F$AllBit", &os9::f_allbit, rd | rx | ry, none},
    {F_DelBit, "F$DelBit", &os9::f_delbit, rd | rx | ry, none},
    {F_Time, "F$Time", &os9::f_time, rx, none},
    {F_STime, "F$STime", &os9::f_stime, rx, none},
    {F_CRC, "F$CRC", &os9::f_crc, rx | ry | ru, none},
    {F_GPrDsc, "F$GPrDsc", nullptr, ra | rx, none},
    {F_GBlkMp, "F$GBlkMp", nullptr, rx, rd | ry},
    {F_GModDr, "F$GModDr", nullptr, rx, ry | ru},
    {F_VIRQ, "F$VIRQ", nullptr, rd | rx | ry, ry},
    {F_SRqMem, "F$SRqMem", nullptr, rd, rd | ru},
    {F_SRtMem, "F$SRtMem", nullptr, rd | ru, none},
    {F_IRQ, "F$IRQ", nullptr, ra | rb | rx | ry | ru, none},
    {F_IOQu, "F$IOQu", nullptr, ra, none},
    {F_AProc, "F$AProc", nullptr, rx, none},
    {F_NProc, "F$NProc", nullptr, none, none},
    {F_VModul, "F$VModul", nullptr, rd | rx, ru},
    {F_Find64, "F$Find64", nullptr, ra | rx, ry},
    {F_All64, "F$All64", nullptr, rx, ra | rx | ry},
    {F_Ret64, "F$Ret64", nullptr, ra | rx, none},
    {F_SSvc, "F$SSvc", nullptr, ry, none},
    {F_IODel, "F$IODel", nullptr, rx, none},
    {I_Attach, "I$Attach", &os9::i_attach, ra | rx | name, rx | ru},
    {I_Detach, "I$Detach", &os9::i_detach, ru, none},
    {I_Dup, "I$Dup", &os9::i_dup, ra, ra},
    {I_Create, "I$Create", &os9::i_create, ra | rb | rx | name, ra | rx},
    {I_Open, "I$Open", &os9::i_open, ra | rx | name, ra | rx},
    {I_MakDir, "I$MakDir", &os9::i_makdir, rb | rx | name, rx},
    {I_ChgDir, "I$ChgDir", &os9::i_chgdir, ra | rx | name, rx},
    {I_Delete, "I$Delete", &os9::i_delete, rx | name, rx},
    {I_Seek, "I$Seek", &os9::i_seek, ra | rx | ru, none},
    {I_Read, "I$Read", &os9::i_read, ra | rx | ry, ry},
    {I_Write, "I$Write", &os9::i_write, ra | rx | ry, ry},
    {I_ReadLn, "I$ReadLn", &os9::i_readln, ra | rx | ry, ry},
    {I_WritLn, "I$WritLn", &os9::i_writln, ra | rx | ry, ry},
    {I_GetStt, "I$GetStt", &os9::i_getstt, ra | rb | rx, ra | rb | rx | ry | ru},
    {I_SetStt, "I$SetStt", &os9::i_setstt, ra | rb | rx | ry | ru, none},
    {I_Close, "I$Close", &os9::i_close, ra, none},
    {I_DeletX, "I$DeletX", &os9::i_deletx, ra | rx | name, rx},
};

// Row numbers share a byte with this marker, so the table must stay below 256 rows: row 255 would
// read as no row.
constexpr uint8_t no_row = 0xFF;

// The row of each code, indexed by code.
constexpr std::array<uint8_t, 256> rows = [] {
    // Runs at compile time, so the lookup is ready before any code of the program runs.
    std::array<uint8_t, 256> table{};
    // Without this fill an unknown code would keep 0, which is the row of F$Link.
    table.fill(no_row);
    // Should two rows carry the same code, the later one wins.
    for (size_t row = 0; row < std::size(services); row++)
        table[services[row].code] = static_cast<uint8_t>(row);
    return table;
}();

} // namespace

// A uint8_t cannot index past the 256 entries, so no range check is needed. For F_Wait, the fifth
// row, rows holds 4 and the result is &services[4]. A caller has two cases to tell apart: no row
// at all, and a row whose handler is nullptr.
const service* find_service(uint8_t code) {
    return rows[code] == no_row ? nullptr : &services[rows[code]];
}
