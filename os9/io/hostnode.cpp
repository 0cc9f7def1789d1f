// Host files and directories described as an OS-9 disk describes its files.
#include "os9/io/hostnode.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <utility>
#include <vector>

#include "os9/defs.h"
#include "os9/io/dirlist.h"
#include "os9/io/status_machine.h"

using namespace os9_names;

namespace {

// Offsets in the descriptor sector.
constexpr int fd_attributes = 0, fd_owner = 1, fd_modified = 3, fd_links = 8, fd_size = 9,
              fd_created = 13;
constexpr int date_length = 5; // year, month, day, hour, minute

// Offsets in the option area of a path.
constexpr int option_size = 32;
constexpr int pd_attributes = 19, pd_fd = 20, pd_directory_fd = 23, pd_entry_position = 26;

// The pointer reaches into path's own buffer, so it is good only while that string lives. An empty
// path is what parent() yields for "/x" when top_length is 0.
const char* host_text(const std::string& path) {
    return path.empty() ? "/" : path.c_str();
}

// Stores the low count bytes of value, highest byte first; bits above them are dropped. With count
// 3, 0x123456 becomes 12 34 56.
void put_bytes(uint8_t* at, uint32_t value, int count) {
    for (int i = 0; i < count; i++)
        at[i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
}

uint8_t os9_attributes(const struct stat& info) {
    uint8_t attributes = 0;
    if (info.st_mode & 0400) attributes |= READ_;
    if (info.st_mode & 0200) attributes |= WRITE_;
    if (info.st_mode & 0100) attributes |= EXEC_;
    // Group and others share one public bit, which is set when either of them has the permission.
    if (info.st_mode & (040 | 04)) attributes |= PREAD_;
    if (info.st_mode & (020 | 02)) attributes |= PWRIT_;
    if (info.st_mode & (010 | 01)) attributes |= PEXEC_;
    if (S_ISDIR(info.st_mode)) attributes |= DIR_;
    return attributes;
}

// The owner bits follow the attributes; a public bit that did not change
// keeps the host's group and other bits as they were, so writing back the
// attributes a program read changes nothing.
mode_t updated_mode(mode_t mode, uint8_t attributes) {
    // Mode 0640 shows as public read because of its group bit. Writing that attribute back leaves
    // 0640, where setting the whole 044 mask would widen it to 0644; clearing the attribute gives
    // 0600.
    const std::pair<uint8_t, mode_t> owner[] = {{READ_, 0400}, {WRITE_, 0200}, {EXEC_, 0100}};
    for (auto [bit, host] : owner)
        mode = (attributes & bit) ? mode | host : mode & ~host;
    const std::pair<uint8_t, mode_t> others[] = {{PREAD_, 044}, {PWRIT_, 022}, {PEXEC_, 011}};
    for (auto [bit, host] : others) {
        bool wanted = attributes & bit;
        if (wanted == ((mode & host) != 0)) continue;
        mode = wanted ? mode | host : mode & ~host;
    }
    return mode;
}

// The date is in the host's local time and the year counts from 1900, so 2024 is stored as 124. A
// count of 3 stops after the day; count must not exceed the five fields.
void put_date(uint8_t* at, time_t when, int count) {
    tm local{};
    localtime_r(&when, &local);
    const int fields[] = {local.tm_year, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min};
    for (int i = 0; i < count; i++)
        at[i] = static_cast<uint8_t>(fields[i]);
}

void write_bytes(status_machine& machine, const uint8_t* bytes, int count) {
    for (int i = 0; i < count; i++)
        machine.write_byte(static_cast<uint16_t>(machine.register_x() + i), bytes[i]);
}

// Device and inode identify the directory itself, so its mark is still found after a rename or
// through another path.
struct directory_mark {
    dev_t device;
    ino_t inode;
};

constexpr int mark_slots = 64;

// The oldest mark gives way when every slot is taken.
struct mark_table {
    int next;
    directory_mark marks[mark_slots];
};

mark_table own_table;
mark_table* marks = nullptr;

mark_table& table() {
    if (!marks) prepare_directory_marks();
    return *marks;
}

// Inode 0 stands for a free slot, so a zeroed entry never matches.
directory_mark* find_mark(const struct stat& info) {
    for (directory_mark& mark : table().marks)
        if (mark.device == info.st_dev && mark.inode == info.st_ino && mark.inode != 0)
            return &mark;
    return nullptr;
}

} // namespace

// The multiplications and shifts spread device and inode over 64 bits, and the last folding brings
// the upper bits into the low 24. The result depends on nothing else, but 24 bits cannot be unique
// for every possible file. A result of 0 is turned into 1.
uint32_t sector_number(const struct stat& info) {
    uint64_t h = static_cast<uint64_t>(info.st_dev) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(info.st_ino);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    uint32_t sector = static_cast<uint32_t>((h ^ (h >> 24) ^ (h >> 48)) & 0xFFFFFF);
    return sector != 0 ? sector : 1;
}

bool describe(const std::string& path, int fd, node_info& info) {
    const char* host = host_text(path);
    // An open descriptor takes precedence over the path, so the answer concerns the file that is
    // open even if its name has since gone or been reused.
    if ((fd >= 0 ? fstat(fd, &info.host) : stat(host, &info.host)) != 0) return false;
    info.created = info.host.st_ctime;
#ifdef STATX_BTIME
    struct statx extended;
    int result = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &extended)
                         : statx(AT_FDCWD, host, 0, STATX_BTIME, &extended);
    // The call can succeed on a file system that keeps no birth time; the mask tells whether the
    // field was filled. Otherwise the change time set above stands.
    if (result == 0 && (extended.stx_mask & STATX_BTIME)) info.created = extended.stx_btime.tv_sec;
#endif
    info.attributes = os9_attributes(info.host);
    if (S_ISDIR(info.host.st_mode)) {
        info.size = count_entries(path) * dir_entry_size;
        // The host still sees a directory here, so the bit is taken away by hand; a program then
        // reads back the attribute it cleared.
        if (directory_cleared(info.host)) info.attributes &= static_cast<uint8_t>(~DIR_);
    } else {
        // The size field has 32 bits. A 5 GiB file reports 0xFFFFFFFF; a plain cast would wrap it
        // to 1 GiB.
        info.size = static_cast<uint32_t>(std::min<off_t>(info.host.st_size, 0xFFFFFFFF));
    }
    return true;
}

void fd_sector(const node_info& info, uint8_t (&sector)[fd_sector_size]) {
    std::fill(std::begin(sector), std::end(sector), 0);
    sector[fd_attributes] = info.attributes;
    // Only the low 16 bits of the host's user number fit: 65537 shows as 1.
    put_bytes(sector + fd_owner, static_cast<uint16_t>(info.host.st_uid), 2);
    put_date(sector + fd_modified, info.host.st_mtime, date_length);
    sector[fd_links] = static_cast<uint8_t>(std::min<nlink_t>(info.host.st_nlink, 255));
    put_bytes(sector + fd_size, info.size, 4);
    put_date(sector + fd_created, info.created, 3);
}

void write_device_name(status_machine& machine, const char* name) {
    // Stopping at 31 leaves room for the zero byte, which the loop writes when i equals length.
    size_t length = strnlen(name, 31);
    for (size_t i = 0; i <= length; i++)
        machine.write_byte(static_cast<uint16_t>(machine.register_x() + i),
                           i < length ? name[i] : 0);
}

void prepare_directory_marks() {
    if (marks) return;
    void* shared = mmap(nullptr, sizeof(mark_table), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without shared memory the marks hold for this process only.
    marks = shared != MAP_FAILED ? static_cast<mark_table*>(shared) : &own_table;
    // marks must be set before this call: forgetting goes through table(), which would come back
    // here without end while the pointer is null.
    forget_directory_marks();
}

void mark_directory_cleared(const struct stat& info, bool cleared) {
    directory_mark* mark = find_mark(info);
    if (!cleared) {
        if (mark) *mark = {};
        return;
    }
    // Marking a directory twice must not use up a second slot.
    if (mark) return;
    mark_table& marks = table();
    marks.marks[marks.next] = {info.st_dev, info.st_ino};
    marks.next = (marks.next + 1) % mark_slots;
}

bool directory_cleared(const struct stat& info) {
    return find_mark(info) != nullptr;
}

void forget_directory_marks() {
    table() = {};
}

host_node::host_node(std::string path, size_t top_length)
    : path(std::move(path)), top_length(top_length) {}

host_node host_node::parent() const {
    if (at_top()) return *this;
    // With top_length 2, "/d/x/y" gives "/d/x" and "/d/x" gives "/d". The maximum keeps the cut
    // from falling inside the top directory's own part.
    return host_node(path.substr(0, std::max(path.rfind('/'), top_length)), top_length);
}

std::string host_node::entry_name() const {
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

uint32_t host_node::entry_position() const {
    if (at_top()) return 0;
    std::vector<dir_entry> entries;
    if (!list_directory(parent(), entries)) return 0;
    std::string name = entry_name();
    // The search skips the first two entries, so a found entry never has position 0, which is left
    // to mean none.
    for (size_t i = 2; i < entries.size(); i++)
        if (entries[i].name == name) return static_cast<uint32_t>(i * dir_entry_size);
    return 0;
}

void host_node::option_area(status_machine& machine, int fd) const {
    uint8_t area[option_size] = {};
    area[0] = 1;    // random-access file device
    area[3] = 0x80; // a hard disk
    node_info info;
    if (describe(path, fd, info)) {
        area[pd_attributes] = info.attributes;
        uint32_t own = sector_number(info.host);
        put_bytes(area + pd_fd, own, 3);
        struct stat up;
        uint32_t directory = own;
        // The top is its own directory. A parent that cannot be examined is reported as 0, a
        // number sector_number never returns.
        if (!at_top()) directory = stat(host_text(parent().path), &up) == 0 ? sector_number(up) : 0;
        put_bytes(area + pd_directory_fd, directory, 3);
        put_bytes(area + pd_entry_position, entry_position(), 4);
    }
    // The area is written even when describe fails; then only the two device bytes are set.
    write_bytes(machine, area, option_size);
}

void host_node::read_fd(status_machine& machine, int fd) const {
    node_info info;
    if (!describe(path, fd, info)) {
        machine.set_error(E_PNNF);
        return;
    }
    uint8_t sector[fd_sector_size];
    fd_sector(info, sector);
    write_bytes(machine, sector, std::min<int>(machine.register_y(), fd_sector_size));
}

// A file path looks the sector up in the directory that holds it, a
// directory path in itself.
void host_node::read_fd_info(status_machine& machine, int fd) const {
    // Y's high byte holds the top 8 bits of the sector number and U the other 16; Y's low byte is
    // the number of bytes wanted. Y = 0x1240 and U = 0x3456 ask for 64 bytes of sector 0x123456.
    uint32_t wanted =
        static_cast<uint32_t>((machine.register_y() >> 8) << 16 | machine.register_u());
    std::vector<dir_entry> entries;
    host_node directory = fd >= 0 ? parent() : *this;
    if (list_directory(directory, entries)) {
        for (size_t i = 0; i < entries.size(); i++) {
            if (entries[i].sector != wanted) continue;
            node_info info;
            if (!describe(entry_path(directory, entries, i), -1, info)) break;
            uint8_t sector[fd_sector_size];
            fd_sector(info, sector);
            write_bytes(machine, sector, machine.register_y() & 0xFF);
            return;
        }
    }
    machine.set_error(E_Sect);
}

// Only the attributes and the modification date are taken from the sector, each only if Y reaches
// it: at least 1 byte for the attributes, 8 for the date. A refused mode change returns before the
// directory mark or the date is touched.
void host_node::write_fd(status_machine& machine, int fd) {
    node_info info;
    if (!describe(path, fd, info)) {
        machine.set_error(E_PNNF);
        return;
    }
    uint8_t written[fd_sector_size];
    int count = std::min<int>(machine.register_y(), fd_sector_size);
    for (int i = 0; i < count; i++)
        written[i] = machine.read_byte(static_cast<uint16_t>(machine.register_x() + i));

    if (count > fd_attributes) {
        uint8_t attributes = written[fd_attributes];
        mode_t mode = updated_mode(info.host.st_mode, attributes);
        // An unchanged mode skips the host call, which would fail for a file the user does not
        // own.
        if (mode != info.host.st_mode) {
            int result = fd >= 0 ? fchmod(fd, mode & 07777) : chmod(host_text(path), mode & 07777);
            if (result != 0) {
                machine.set_error(E_FNA);
                return;
            }
        }
        if (S_ISDIR(info.host.st_mode)) mark_directory_cleared(info.host, !(attributes & DIR_));
    }

    if (count >= fd_modified + date_length) {
        uint8_t current[date_length];
        put_date(current, info.host.st_mtime, date_length);
        // The same minute again keeps the host's seconds.
        if (!std::equal(current, current + date_length, written + fd_modified)) {
            tm local{};
            local.tm_year = written[fd_modified];
            local.tm_mon = written[fd_modified + 1] - 1;
            local.tm_mday = written[fd_modified + 2];
            local.tm_hour = written[fd_modified + 3];
            local.tm_min = written[fd_modified + 4];
            // A negative value lets mktime work out whether summer time applies on that date.
            local.tm_isdst = -1;
            time_t when = mktime(&local);
            // A date mktime cannot represent is dropped without an error, and the old one stays.
            if (when != -1) {
                date_set = true;
                modified = when;
                set_modified(fd, when);
            }
        }
    }
}

void host_node::apply_date_set(int fd) const {
    if (date_set) set_modified(fd, modified);
}

void host_node::set_modified(int fd, time_t when) const {
    // The first entry is the access time, which is left as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    if (fd >= 0)
        futimens(fd, times);
    else
        utimensat(AT_FDCWD, host_text(path), times, 0);
}
