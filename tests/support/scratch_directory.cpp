/*
 * Makes a uniquely named folder under /tmp, resolves relative names inside it for reading and
 * writing, and removes the tree on destruction. The byte-vector forms go through the string forms,
 * so both treat files alike. Removal takes two walks: one restores rights on folders, the next
 * deletes.
 */
#include "tests/support/scratch_directory.h"

#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// remove takes files and empty folders alike, so the walk must reach the contents first. A failure
// is returned and stops the walk.
int remove_entry(const char* path, const struct stat*, int, FTW*) {
    return remove(path);
}

// Gives the owner back the rights a test took away, so that the removal
// can enter and empty every folder.
int open_up(const char* path, const struct stat* info, int, FTW*) {
    // Folders alone need this: deleting a file takes rights on its folder, not on the file.
    if (S_ISDIR(info->st_mode)) chmod(path, 0700);
    return 0;
}

// For /tmp/x/a/b this makes /tmp, /tmp/x and /tmp/x/a, leaving the last name for the file. mkdir
// fails harmlessly on those that exist.
void make_folders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

} // namespace

scratch_directory::scratch_directory(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed: " + pattern);
    directory = pattern;
}

scratch_directory::~scratch_directory() {
    // Parents first, so that every folder can be read before it is walked.
    chmod(directory.c_str(), 0700);
    nftw(directory.c_str(), open_up, 16, FTW_PHYS);
    // FTW_DEPTH visits contents before their folder; FTW_PHYS removes a symbolic link itself and
    // leaves its target alone.
    nftw(directory.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void scratch_directory::write(const std::string& relative, const std::string& bytes) const {
    std::string path = file(relative);
    make_folders(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

void scratch_directory::write_bytes(const std::string& relative,
                                    const std::vector<uint8_t>& bytes) const {
    write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string scratch_directory::read(const std::string& relative) const {
    std::ifstream stream(file(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

std::vector<uint8_t> scratch_directory::read_bytes(const std::string& relative) const {
    std::string bytes = read(relative);
    return {bytes.begin(), bytes.end()};
}

bool scratch_directory::exists(const std::string& relative) const {
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(file(relative).c_str(), &info) == 0;
}
