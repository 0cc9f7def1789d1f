// A minimal machine for frame tests: flat RAM, a recorded access log, and an
// execute that runs a scripted action per step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/tavo.h"

template <class WordOrder> class FrameMachine final : public WordOrder {
public:
    std::vector<std::string> log;
    std::function<void(FrameMachine&)> on_execute = [](FrameMachine&) {};
    int executes = 0;
    int statuses = 0;

    FrameMachine() { this->memory = new uint8_t[0x10000](); }
    ~FrameMachine() { delete[] this->memory; }

    uint8_t read(uint16_t address) override {
        log.push_back("r" + std::to_string(address));
        return Tavo::read(address);
    }
    void write(uint16_t address, uint8_t byte) override {
        log.push_back("w" + std::to_string(address) + "=" + std::to_string(byte));
        Tavo::write(address, byte);
    }
    void execute() override {
        executes++;
        on_execute(*this);
    }
    void reset() override {}
    void status() override { statuses++; }
    void attend() override { log.push_back("attend after " + std::to_string(executes)); }
};

using MotorolaMachine = FrameMachine<TavoMotorola>;
using IntelMachine = FrameMachine<TavoIntel>;
