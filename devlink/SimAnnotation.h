#pragma once

#include "devlink/SimMessage.h"

#include <cstdint>
#include <map>
#include <string>

// Names what the simulated unit decodes from the unit address map of the session's link mode:
// register, task and control writes and DMA and Doppler blocks get their register name, the real
// value of the word, the formatted line ("0x805 mixGainA Q21 = 0.5") and, for a write outside the
// mode's map or out of its range, the problem found.

void AnnotateMessage(SimMessage &message, int linkMode);

// One line per word of a memory image, formatted from the map of the link mode.
std::string DescribeMemory(const std::map<std::uint32_t, std::uint32_t> &memory, int linkMode);
