// The files one run of tavo-asm writes: all of them or none.
#pragma once

#include <string>
#include <vector>

struct OutputFile {
    std::string role; // "output", "listing", "depfile": how messages name it
    std::string path; // "-" is standard output
    std::string data;
};

// Whether two names stand for one file: the same regular file (through any
// link or other name), or the same name of a file that does not exist yet.
// Standard output, devices and FIFOs are written as they are, so two
// outputs may share one of those.
bool same_file(const std::string& a, const std::string& b);

// Writes every file without harming what its name stands for. A regular
// file, or a new name, is first written under a temporary name beside it;
// devices, FIFOs and standard output are written as they are once every
// temporary file is complete; then the temporary files are renamed into
// place. A replaced file keeps its mode and, where the user may, its owner;
// a file with other hard links is written in place once complete, so that
// every link sees it. On a failure no temporary file is left and no
// regular file changed; false with `problem` ("cannot write PATH: reason").
bool write_outputs(const std::vector<OutputFile>& files, std::string& problem);
