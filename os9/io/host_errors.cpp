// Host errno values as OS-9 error codes. A full disk, a quota and a file
// size limit are all "Media Full" to an OS-9 program.
#include "os9/io/host_errors.h"

#include <cerrno>

namespace {

// The failures opens, reads and writes share; 0 for one of their own.
int common_code(int host_errno) {
    switch (host_errno) {
    case EACCES:
    case EPERM: return os9_error::no_permission;
    case EROFS: return os9_error::write_protect;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return os9_error::media_full;
    default: return 0;
    }
}

} // namespace

int open_error_code(int host_errno) {
    if (int code = common_code(host_errno)) return code;
    switch (host_errno) {
    case EEXIST: return os9_error::exists;
    case EISDIR: return os9_error::no_permission;
    case ENAMETOOLONG: return os9_error::bad_path_name;
    case EMFILE:
    case ENFILE: return os9_error::path_table_full;
    default: return os9_error::not_found;
    }
}

int read_error_code(int host_errno) {
    if (int code = common_code(host_errno)) return code;
    return os9_error::read_error;
}

int write_error_code(int host_errno) {
    if (int code = common_code(host_errno)) return code;
    return os9_error::write_error;
}
