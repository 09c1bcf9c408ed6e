#pragma once

#include <cstddef>

// Constants that the host and the unit's firmware share. The simulated unit uses the same ones.
namespace UnitProtocol
{

// The identification string: the unit sends the characters at even indexes (0, 2, 4, 6, 8), the
// host answers each with the character that follows it. The string in force is a setting
// (IdentificationSettings); this is its shipped value.
inline constexpr char DefaultIdentificationString[] = "VANTREL418";
inline constexpr std::size_t IdentificationLength = sizeof(DefaultIdentificationString) - 1;
static_assert(IdentificationLength == 10);

// Sent by the host as a write of its own to restart the unit's identification from any state.
// It differs from every identification character, from the link modes 0 to 2 and from the end
// byte 0x00 of a firmware image. Also a setting; this is its shipped value.
inline constexpr unsigned char DefaultResetCharacter = 0x1B;

// Bytes of one status frame.
inline constexpr std::size_t StatusFrameLength = 8;

} // namespace UnitProtocol
