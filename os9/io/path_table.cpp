// The path table's search for a free number.
#include "os9/io/path_table.h"

int path_table::free_slot() const {
    int number = 0;
    while (number < slots && entries[number])
        number++;
    return number;
}
