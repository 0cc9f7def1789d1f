// Host errno values as OS-9 error codes. A full disk, a quota and a file
// size limit are all "Media Full" to an OS-9 program.
#include "os9/io/host_errors.h"

#include <cerrno>

#include "os9/defs.h"

using namespace os9_names;

namespace {

// The failures opens, reads and writes share; 0 for one of their own.
int common_code(int host_errno) {
    switch (host_errno) {
    case EACCES:
    case EPERM: return E_FNA;
    case EROFS: return E_WP;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return E_Full;
    default: return 0;
    }
}

} // namespace

int open_error_code(int host_errno) {
    if (int code = common_code(host_errno)) return code;
    switch (host_errno) {
    case EEXIST: return E_CEF;
    case EISDIR: return E_FNA;
    case ENAMETOOLONG: return E_BPNam;
    case EMFILE:
    case ENFILE: return E_PthFul;
    default: return E_PNNF;
    }
}

int read_error_code(int host_errno) {
    if (int code = common_code(host_errno)) return code;
    return E_Read;
}

int write_error_code(int host_errno) {
    if (int code = common_code(host_errno)) return code;
    return E_Write;
}
