#pragma once

#include "processing/UnitAddressMap.h"
#include "tests/support/SimUnitFixture.h"

#include <cstdint>
#include <map>
#include <vector>

// A simulated unit connected in stereo mode, with the host's writes as the unit decoded them.
// Every write must pass the address map's checks: the fixture reports any that does not when
// the test ends.
class StereoUnit : public SimUnitFixture
{
protected:
    struct Write
    {
        enum Kind
        {
            Register,
            Task,
            Control,
            Dma,
        } kind;
        int address = 0; // Register, Dma
        int value = 0;   // the signed word, the task word or the control word
        std::vector<int> words; // Dma, without the padding word
        DeviceClock::Duration time{};
    };

    ~StereoUnit() override;

    // Connects in stereo mode; the unit's log starts empty.
    void Connect();
    // Forgets what the unit has received so far.
    void Clear();

    std::vector<Write> Writes() const;
    std::vector<std::pair<int, int>> Registers() const;
    std::vector<ControlWord> Controls() const;
    // The registers written at an address, in order.
    std::vector<int> WritesTo(int address) const;
    int CountOf(Write::Kind kind) const;

    // The word the unit holds (signed), 0 where nothing was written.
    int Memory(int address) const;
    bool Holds(int address) const;
    std::vector<int> Block(int address, int count) const;
    int TaskWord() const { return Memory(0x62); }
    bool OutputMuted(int output) const; // 0 to 5
    bool InputMuted(int input) const;   // 1, 2
};
