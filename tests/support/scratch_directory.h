// A fresh temporary directory, removed with everything in it at the end
// (folders a test made read-only or took the owner's rights from too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class scratch_directory {
public:
    // The directory is /tmp/PREFIX followed by six random characters.
    explicit scratch_directory(const std::string& prefix = "tavo-test-");
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    const std::string& path() const { return directory; }
    std::string file(const std::string& relative) const { return directory + "/" + relative; }
    // Writes the file, making the folders on its way.
    void write(const std::string& relative, const std::string& bytes) const;
    void write_bytes(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(const std::string& relative) const;
    std::vector<uint8_t> read_bytes(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string directory;
};
