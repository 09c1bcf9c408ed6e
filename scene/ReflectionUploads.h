#pragma once

// The reflection uploads of one source: the gain rows of the reflection registers (with the
// register Doppler block) and the late taps of field model 3. The images are the source's
// listener-relative, panned images in generator order; the ring table row of the field model's
// order picks them ring by ring.

#include "scene/reflection2D.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class SceneDevice;

// Gain rows of the reflection registers of source 1 and source 2.
inline constexpr int kGainRowsSource1 = 0x5900;
inline constexpr int kGainRowsSource2 = 0x5A00;
// A late-tap block: word 0, up to 126 (delay, gain) pairs, and the air pair at +0xFD.
inline constexpr int kMaxLateTaps = 126;
inline constexpr int kLateTapBlockWords = 253;
inline constexpr int kLateTapAirOffset = 0xFD;

// The block of the late taps of an output (0 .. 5) of a source (1 or 2): 0x6000 + 0x100 output
// for source 1, 0x6600 + 0x100 output for source 2.
constexpr int LateTapAddress(int sourceNumber, int output)
{
    return 0x5A00 + 0x100 * output + 0x600 * sourceNumber;
}

// Per output o, the R gains trunc(g * 2^23) of ring positions 1 .. R, then the output's
// air-absorption pair over them: 6R + 12 words.
std::vector<std::int32_t> GainRows(std::span<const reflection2D> images, std::span<const int> ringRow,
                                   int registers, float colour);

// The late taps of one output: the block [G][pairs] with its pad, and the air pair.
struct LateTapBlock
{
    std::vector<std::int32_t> words;
    std::array<std::int32_t, 2> air{};
    int taps = 0; // pairs sent, without the pad
};

// The late taps of the images at ring positions first .. first + count - 1, per output: first
// every image whose first loudspeaker feeds the output, then every image whose second does, each
// in ring order, as (delay, trunc(g * 2^23)) with g = gain x the output's panning gain. An odd
// number of taps gets the pad pair (1, 0). An output that more than 126 taps reach keeps the 126
// of the lowest ring positions (the highest reflection orders go first), in the same order.
std::array<LateTapBlock, kOutputCount> LateTapBlocks(std::span<const reflection2D> images,
                                                     std::span<const int> ringRow, int first, int count,
                                                     float colour);

// The register Doppler block (when n is not 0) and the gain rows. Nothing without a device.
void SendDopplerReflections(SceneDevice *device, std::span<const reflection2D> images, int n,
                            const std::int32_t *slopes, int sourceNumber, int registers, int order,
                            float colour);
// The late-tap blocks and their air pairs, output by output. Nothing without a device.
void SendReflectionTaps(SceneDevice *device, std::span<const reflection2D> images, int count,
                        int sourceNumber, float colour, int order, int first);
