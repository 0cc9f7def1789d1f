// Time services: the host's clock, read as OS-9's time packet.
#include <ctime>

#include "os9/kernel/os9.h"

// The year counts from 1900 as OS-9 defines it (2026 is 126).
void os9::f_time() {
    time_t now = time(nullptr);
    const tm* local = localtime(&now);
    if (!local) return;
    const uint8_t packet[6] = {
        static_cast<uint8_t>(local->tm_year), static_cast<uint8_t>(local->tm_mon + 1),
        static_cast<uint8_t>(local->tm_mday), static_cast<uint8_t>(local->tm_hour),
        static_cast<uint8_t>(local->tm_min),  static_cast<uint8_t>(local->tm_sec),
    };
    for (int i = 0; i < 6; i++)
        write(static_cast<uint16_t>(x + i), packet[i]);
}

// The host clock is not the program's to set.
void os9::f_stime() {}
