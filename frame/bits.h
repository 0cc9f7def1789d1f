// Bit tests, sign extension and fixed-width text forms shared by the
// processor, the serial port and the status display.
#pragma once

#include <cstdint>

int btst(uint8_t value, int n);
void bset(uint8_t& value, int n);
void bclr(uint8_t& value, int n);
int btst(uint16_t value, int n);
void bset(uint16_t& value, int n);
void bclr(uint16_t& value, int n);
int btst(uint32_t value, int n);
void bset(uint32_t& value, int n);
void bclr(uint32_t& value, int n);

uint16_t extend5(uint8_t value);
uint16_t extend8(uint8_t value);

// Each text form returns its own static buffer, overwritten by the next call.
char hexdigit(uint8_t value);
const char* hexstr2(uint8_t value);
const char* hexstr4(uint16_t value);
const char* binstr(uint8_t value);
const char* charstr(uint8_t value);
