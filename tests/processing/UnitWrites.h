#pragma once

#include "processing/UnitAddressMap.h"
#include "tests/support/SimUnitFixture.h"

#include <cstdint>
#include <utility>
#include <vector>

// A simulated unit connected in spatial mode for the processing windows and encoders, with the
// host's writes as the unit decoded them.
class UnitWrites : public SimUnitFixture
{
protected:
    using Pair = std::pair<int, int>; // address, signed word

    struct Write
    {
        enum Kind
        {
            Register,
            Task,
            Control,
        } kind;
        int address = 0; // Register
        int value = 0;   // the signed word, the task word or the control word
        bool last = false;
    };

    // Connects in spatial mode; the unit's log starts empty.
    void ConnectSpatial();
    // Forgets what the unit has received so far.
    void Clear();

    // Register, task and control writes in the order the unit received them. Every one must pass
    // the address map's checks (a failure is reported where it is found).
    std::vector<Write> Writes() const;
    std::vector<Pair> Registers() const;
    std::vector<int> TaskWords() const;
    std::vector<ControlWord> Controls() const;
    // The words the unit holds, by register address (signed).
    int Memory(int address) const;
    bool Holds(int address) const;
};
