// The path table of a process: its open paths by number. Numbers that
// share a descriptor (I$Dup) hold the same one.
#pragma once

class fdes;

class path_table {
public:
    static constexpr int slots = 16;

    fdes*& operator[](int number) { return entries[number]; }
    fdes* operator[](int number) const { return entries[number]; }
    // The open path of a number, or nullptr for a free or bad number.
    fdes* open_path(int number) const {
        return number >= 0 && number < slots ? entries[number] : nullptr;
    }
    // The lowest free number, or slots when the table is full.
    int free_slot() const;

    fdes** begin() { return entries; }
    fdes** end() { return entries + slots; }
    fdes* const* begin() const { return entries; }
    fdes* const* end() const { return entries + slots; }

private:
    fdes* entries[slots] = {};
};
