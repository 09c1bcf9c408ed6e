#pragma once

// Air absorption as one-pole low-passes ((1 - p) / 2)(1 + z^-1) / (1 - p z^-1) at 40,000 Hz: a
// table of 820 poles p indexed by a travel distance, strictly increasing and concave, from a
// cut-off near the top of the audio band at index 0 to a few hundred hertz at index 819.

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kAirAbsorptionEntries = 820;

const std::array<float, kAirAbsorptionEntries> &AirAbsorptionTable();

// Entry of an index clamped to 0 .. 819.
float AirAbsorptionPole(int index);

// The unit's words of a pole: (1 - p) / 2 and p, in Q23.
std::array<std::int32_t, 2> AirAbsorptionWords(float pole);

// The air-absorption words of a group of taps (gains, delays in samples) for the reverb colour c:
// the index is the energy-weighted mean delay / 335, times c, rounded and limited to 0 .. 819; a
// group without energy uses entry 0.
std::array<std::int32_t, 2> AirAbsorptionPair(std::span<const float> gains,
                                              std::span<const std::int32_t> delays, float colour);

// The table index AirAbsorptionPair uses for mean * colour.
int AirAbsorptionIndex(float scaledMean);
