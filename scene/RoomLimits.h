#pragma once

#include <array>

// The sides a room of the scene has: the virtual sound field window brings a typed or stored
// length and width into this range before it builds the room, so the scene holds no other.
namespace RoomLimits
{

inline constexpr float MinSide = 1.0f; // metres
inline constexpr float MaxSide = 30.0f;

// A length or width brought into the range.
float ClampSide(float metres);

// Whether the window builds this room exactly as given: one it accepts (room2D::Buildable) whose
// length and width already lie within the range. A trajectory's room must be such a room, or
// every seek would find the scene's room different from it and build the room again.
bool BuiltAsGiven(float length, float width, float height, const std::array<float, 4> &coefficients);

} // namespace RoomLimits
