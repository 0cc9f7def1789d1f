// A machine the debugger can watch: every access that goes through the
// machine's read and write (a device page's, or a page the debugger marked
// as one to watch it) is shown to the observer, and an invalid instruction
// is offered to it before the machine reports it. With no observer this
// adds one test of a pointer on device accesses only, so RAM runs as fast.
#pragma once

#include <cstdint>

namespace debug {

class access_observer {
public:
    virtual void accessed(uint16_t address, uint8_t value, bool write) = 0;
    // True when the observer takes the report over (it makes it later).
    virtual bool hold_invalid(const char* text) = 0;

protected:
    ~access_observer() = default;
};

template <class Machine> class observed final : public Machine {
public:
    using Machine::Machine;
    access_observer* observer = nullptr;

    uint8_t read(uint16_t address) override {
        uint8_t value = Machine::read(address);
        if (observer) observer->accessed(address, value, false);
        return value;
    }
    void write(uint16_t address, uint8_t byte) override {
        Machine::write(address, byte);
        if (observer) observer->accessed(address, byte, true);
    }
    void invalid(const char* text) override {
        if (observer && observer->hold_invalid(text)) {
            this->halt();
            return;
        }
        Machine::invalid(text);
    }
};

} // namespace debug
