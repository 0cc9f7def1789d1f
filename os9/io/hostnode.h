// A host file or directory as an OS-9 disk describes it: its file-descriptor
// sector number, the contents of that sector, and where its entry lies in
// its directory. Sector numbers are derived from the host's device and inode
// numbers, so they are the same in every process of a run.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>

class status_machine;

// The size of an OS-9 file-descriptor sector.
constexpr int fd_sector_size = 256;

// 24 bits and never 0 (sector 0 is the raw device's identification sector).
uint32_t sector_number(const struct stat& info);

// What the descriptor sector shows of a host file or directory.
struct node_info {
    struct stat host {};
    time_t created = 0;     // birth time where the host keeps one, else change time
    uint8_t attributes = 0; // FD.ATT
    uint32_t size = 0;      // FD.SIZ: a directory's size is that of its OS-9 directory
};

// Fills info from the open host file fd, or from path when fd is -1.
bool describe(const std::string& path, int fd, node_info& info);
// The descriptor sector: attributes, owner, dates, link count, size and an
// empty segment list.
void fd_sector(const node_info& info, uint8_t (&sector)[fd_sector_size]);

// SS.DevNm: the device's name (its "/" included) and a zero byte at X,
// at most 32 bytes.
void write_device_name(status_machine& machine, const char* name);

// Directories whose "d" attribute a program cleared in this run: only those
// may be deleted. The record is shared by every process of the run, so it
// must be prepared before the first fork.
void prepare_directory_marks();
void mark_directory_cleared(const struct stat& info, bool cleared);
bool directory_cleared(const struct stat& info);
void forget_directory_marks();

// Where an open path lies: a host path whose first top_length characters
// are the top directory of its OS-9 device, above which ".." does not go.
class host_node {
public:
    std::string path;
    size_t top_length = 0;

    host_node() = default;
    host_node(std::string path, size_t top_length);

    bool at_top() const { return path.size() <= top_length; }
    // The directory that holds this node's entry; the top holds its own.
    host_node parent() const;
    // The last component of the path.
    std::string entry_name() const;

    // Status services shared by file and directory paths; fd is the open
    // host file, or -1 for a directory. Results go to the registers and
    // through the machine's byte writes (addresses wrap at 64 KiB).
    void option_area(status_machine& machine, int fd) const;  // SS.Opt
    void read_fd(status_machine& machine, int fd) const;      // I$GetStt SS.FD
    void read_fd_info(status_machine& machine, int fd) const; // I$GetStt SS.FDInf
    void write_fd(status_machine& machine, int fd);           // I$SetStt SS.FD
    // A date set through SS.FD is applied again at the close, so that the
    // path's own writes do not undo it.
    void apply_date_set(int fd) const;

private:
    bool date_set = false;
    time_t modified = 0;

    // The position of this node's entry in its directory, 0 when it has none.
    uint32_t entry_position() const;
    void set_modified(int fd, time_t when) const;
};
