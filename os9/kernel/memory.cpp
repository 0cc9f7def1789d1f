// Memory services: the data area (F$Mem), bit maps (F$AllBit, F$DelBit),
// and the free-page bitmap at $0200: one bit per 256-byte page, the most
// significant bit of each byte for the lowest page.
#include "os9/defs.h"
#include "os9/kernel/os9.h"

using namespace os9_names;

namespace {
constexpr uint16_t bitmap = free_page_bitmap;
constexpr int page_count = 256;

uint16_t bitmap_byte(int page) {
    return static_cast<uint16_t>(bitmap + page / 8);
}
uint8_t page_bit(int page) {
    return static_cast<uint8_t>(0x80 >> (page % 8));
}
} // namespace

// The page of the last address counts even when that address starts it.
// Pages beyond the image (an end address of $10000) have no bit to set.
void os9::mark_pages(int32_t first, int32_t last) {
    int first_page = first < 0 ? 0 : first / 256;
    int last_page = last / 256 < page_count ? last / 256 : page_count - 1;
    for (int page = first_page; page <= last_page; page++)
        memory[bitmap_byte(page)] |= page_bit(page);
}

// Takes the block from the top of the highest free stretch that is long enough.
int32_t os9::take_pages(int pages) {
    if (pages <= 0) return -1;
    int free_run = 0;
    for (int page = page_count - 1; page >= 0; page--) {
        if (read(bitmap_byte(page)) & page_bit(page))
            free_run = 0;
        else
            free_run++;
        if (free_run == pages) {
            for (int i = page; i < page + pages; i++)
                memory[bitmap_byte(i)] |= page_bit(i);
            return page * 256;
        }
    }
    return -1;
}

void os9::free_pages(uint16_t address, uint32_t size) {
    int first = address / 256;
    int end = static_cast<int>((address + size + 255) / 256);
    for (int page = first; page < end && page < page_count; page++)
        memory[bitmap_byte(page)] &= static_cast<uint8_t>(~page_bit(page));
}

bool os9::pages_free(int32_t first, int32_t end) const {
    if (end > usable_end) return false;
    for (int32_t page = first / 256; page < (end + 255) / 256; page++)
        if (memory[bitmap_byte(static_cast<int>(page))] & page_bit(static_cast<int>(page)))
            return false;
    return true;
}

void os9::f_srqmem() {
    int32_t address = take_pages((static_cast<int>(d) + 255) / 256);
    if (address < 0) {
        set_error(E_NoRam);
        return;
    }
    u = static_cast<uint16_t>(address);
    d = static_cast<uint16_t>((d + 255) & 0xFF00);
}

// D = the size wanted in bytes (0: as it is). The data area grows or
// shrinks at its top, in whole pages, within the free memory above it.
void os9::f_mem() {
    if (d != 0) {
        int32_t wanted = data_base + ((static_cast<int32_t>(d) + 255) & ~0xFF);
        if (wanted > data_top && !pages_free(data_top, wanted)) {
            set_error(E_MemFul);
            return;
        }
        if (wanted > data_top)
            mark_pages(data_top, wanted - 1);
        else if (wanted < data_top)
            free_pages(static_cast<uint16_t>(wanted), static_cast<uint32_t>(data_top - wanted));
        data_top = wanted;
    }
    y = static_cast<uint16_t>(data_top);
    d = static_cast<uint16_t>(data_top - data_base);
}

// Bit 0 is the most significant bit of the byte at X. A range that runs
// past the end of the image stops there.
void os9::f_allbit() {
    for (int32_t i = d; i < d + y && x + i / 8 < image_end; i++)
        memory[x + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

void os9::f_delbit() {
    for (int32_t i = d; i < d + y && x + i / 8 < image_end; i++)
        memory[x + i / 8] &= static_cast<uint8_t>(~(0x80 >> (i % 8)));
}
