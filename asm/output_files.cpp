#include "asm/output_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "asm/output.h"

namespace {

// A file by device and inode, or a name not yet taken by its folder's
// real path and the last component.
struct Identity {
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
};

std::optional<Identity> identity_of(const std::string& path) {
    if (path == "-") return std::nullopt;
    std::string file = follow_links(path);
    if (file.empty()) return std::nullopt;
    Identity identity;
    struct stat info;
    if (stat(file.c_str(), &info) == 0) {
        identity.exists = true;
        identity.regular = S_ISREG(info.st_mode);
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        return identity;
    }
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return std::nullopt;
    identity.name = std::string(resolved) + "/" + file.substr(slash + 1);
    return identity;
}

// One file of the set on its way: where it goes and how.
struct Pending {
    const OutputFile* file;
    std::string target;    // the links followed
    std::string temporary; // empty: written in place
    bool linked = false;   // a regular file with other hard links
};

std::string failure(const std::string& path, int code) {
    return "cannot write " + path + ": " + std::strerror(code);
}

bool write_in_place(const std::string& path, const std::string& data, int flags) {
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    bool good = write_all(fd, data);
    int saved_errno = errno;
    if (close(fd) != 0 && good) return false;
    errno = saved_errno;
    return good;
}

// The temporary file beside the target, with the mode and owner of the
// file it replaces (or the umask's mode for a new one).
bool write_temporary(Pending& pending, const struct stat* old) {
    std::string name = pending.target + ".XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    pending.temporary = name;
    mode_t mode;
    if (old) {
        // chown before chmod: a change of owner clears the set-id bits.
        if (fchown(fd, old->st_uid, old->st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
            // not the user's to give: the new file stays the user's own
        }
        mode = old->st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool good = fchmod(fd, mode) == 0 && write_all(fd, pending.file->data);
    int saved_errno = errno;
    if (close(fd) != 0 && good) return false;
    errno = saved_errno;
    return good;
}

void remove_temporaries(std::vector<Pending>& pending) {
    for (Pending& each : pending)
        if (!each.temporary.empty()) {
            unlink(each.temporary.c_str());
            each.temporary.clear();
        }
}

// Phase 1 for one file: where it goes, and its temporary copy if it has one.
bool prepare(Pending& pending) {
    const std::string& path = pending.file->path;
    if (path == "-") return true;
    pending.target = follow_links(path);
    if (pending.target.empty()) return false;
    struct stat info;
    if (lstat(pending.target.c_str(), &info) != 0) {
        if (errno != ENOENT) return false;
        return write_temporary(pending, nullptr);
    }
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(info.st_mode)) return true; // a device, FIFO or socket
    pending.linked = info.st_nlink > 1;
    return write_temporary(pending, &info);
}

} // namespace

bool same_file(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    auto first = identity_of(a), second = identity_of(b);
    if (!first || !second || first->exists != second->exists) return false;
    if (!first->exists) return first->name == second->name;
    return first->regular && second->regular && first->device == second->device &&
           first->inode == second->inode;
}

bool write_outputs(const std::vector<OutputFile>& files, std::string& problem) {
    std::vector<Pending> pending;
    for (const OutputFile& file : files)
        pending.push_back({&file, "", ""});
    for (Pending& each : pending)
        if (!prepare(each)) {
            problem = failure(each.file->path, errno);
            remove_temporaries(pending);
            return false;
        }
    for (Pending& each : pending) {
        if (!each.temporary.empty()) continue;
        bool good = each.file->path == "-" ? write_all(STDOUT_FILENO, each.file->data)
                                           : write_in_place(each.target, each.file->data, 0);
        if (!good) {
            problem = failure(each.file->path, errno);
            remove_temporaries(pending);
            return false;
        }
    }
    for (Pending& each : pending) {
        if (each.temporary.empty()) continue;
        bool good = each.linked ? write_in_place(each.target, each.file->data, O_TRUNC)
                                : rename(each.temporary.c_str(), each.target.c_str()) == 0;
        if (!good) {
            problem = failure(each.file->path, errno);
            remove_temporaries(pending);
            return false;
        }
        if (each.linked) unlink(each.temporary.c_str());
        each.temporary.clear();
    }
    return true;
}
