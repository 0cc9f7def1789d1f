// A host directory opened as an OS-9 directory file (the directory bit in
// the access mode). It reads as the directory's entries, taken when the
// path was opened. Opened for writing, it accepts entry writes as an OS-9
// disk does for the programs that rename through them: a changed name
// renames the host entry; entries written back unchanged or in another
// order change nothing on the host; anything else is refused.
#pragma once

#include <cstddef>
#include <vector>

#include "os9/io/fdes.h"
#include "os9/io/hostnode.h"

class fddir : public fdes {
public:
    fddir(devdrvr* device, host_node node, std::vector<uint8_t> entries, int mode);

    int read(uint8_t* buffer, int count) override;
    int readln(uint8_t* buffer, int count) override;
    void getstt(status_machine& machine) override;
    void setstt(status_machine& machine) override;
    int seek(uint32_t position) override;
    int write(const uint8_t* buffer, int count) override;
    int writln(const uint8_t* buffer, int count) override;

protected:
    int close_last() override;

private:
    host_node node;
    std::vector<uint8_t> bytes; // the entries as the program sees them
    size_t position = 0;
    bool writable;

    // The error code of the change from bytes to changed, applying renames
    // on the host when there is no error.
    int apply_entries(const std::vector<uint8_t>& changed, size_t first, size_t last);
    int rename_entry(const std::string& from, const std::string& to, uint32_t sector);
    bool holds_entry(const std::string& name, uint32_t sector) const;
};
