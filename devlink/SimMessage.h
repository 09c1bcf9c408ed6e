#pragma once

#include "devlink/DeviceClock.h"

#include <cstdint>
#include <string>
#include <vector>

// What the unit address map says about a decoded write: the register's name, the value the word
// stands for (a gain, a delay, a coefficient), the formatted line, and what is wrong with the
// write, if anything (an address outside the mode's map, a word out of range, a bad filter block).
struct SimAnnotation
{
    std::string name;
    bool hasValue = false;
    double value = 0.0;
    std::string text;
    std::string problem;
};

// One host write as the simulated unit decoded it. Fields that a kind does not use stay empty.
struct SimMessage
{
    enum class Kind
    {
        Handshake,      // one byte of the identification exchange or the version echo: bytes
        Reset,          // the reset character
        LinkMode,       // the mode byte: value
        RegisterWrite,  // address, value, last
        TaskWrite,      // the task word at 0x62: value, last
        ControlMessage, // the control word and the task word with bit 0: value, taskWord
        DmaBlock,       // address, words (all 2p words of the block, with the pad word)
        DopplerBlock,   // a DMA block into one of the four rings: ring, address, words
        FirmwareRecord, // bytes (count, address, data), value = the checksum replied
        ImageEnd,       // the 0x00 that ends a firmware image: value = images received so far
        FramingError,   // a write that does not decode cleanly: bytes
        Unexpected,     // a write that the unit's state does not expect: bytes
    };

    Kind kind = Kind::Unexpected;
    DeviceClock::Duration time{}; // when the unit received it, on the unit's clock
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    bool last = false;
    std::uint32_t taskWord = 0; // ControlMessage only
    int ring = 0;               // DopplerBlock: 1 = 0x5700, 2 = 0x5800, 3 = 0x5C00, 4 = 0x5E00
    std::vector<std::uint32_t> words;
    std::vector<unsigned char> bytes;
    SimAnnotation annotation; // register, task and control writes, DMA and Doppler blocks
};

// One driver transfer, as the trace shows it.
struct SimTransfer
{
    DeviceClock::Duration time{}; // since the port was opened
    bool toUnit = false;          // host to unit (a write) or unit to host (a read)
    std::vector<unsigned char> bytes;
};

// The content of the status frames: input levels 0 to 127, indicator bits 0 to 5, output clip
// bits 0 to 5, DSP load 0 to 100. Byte 6 (the stored stand-alone modes) is the unit's own.
struct SimStatus
{
    int input1Level = 127;
    int input2Level = 127;
    int indicators = 0;
    int clips = 0;
    int dspLoad = 0;
};
