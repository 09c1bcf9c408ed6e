/*
 * Builds the words one source's reflections are uploaded with and sends them to the unit. GainRows
 * lays out, output by output, the Q23 gains of the images at ring positions 1 to R, followed by an
 * air-absorption pair over those gains and delays. LateTapBlocks groups a stretch of ring
 * positions by the output their first or second loudspeaker feeds, keeps at most 126 taps per
 * output and pads each block to whole groups of four words. The two Send functions build these
 * words and hand them to the device's send buffer.
 */
#include "scene/ReflectionUploads.h"

#include "processing/UnitWords.h"
#include "scene/AirAbsorption.h"
#include "scene/ImageRings.h"
#include "scene/SceneDevice.h"
#include "scene/SortByKey.h"

#include <algorithm>

namespace
{

// The same Q23 encoding serves the gain rows and the late taps.
std::int32_t GainWord(float gain)
{
    return EncodeWord(gain, Encoding::Q23);
}

} // namespace

std::vector<std::int32_t> GainRows(std::span<const reflection2D> images, std::span<const int> ringRow,
                                   int registers, float colour)
{
    // Ring position 0 is never read, so at most ringRow.size() - 1 registers fit. For example,
    // registers 4 gives a stride of 6 words per output and 6 x 6 = 36 words.
    const int r = std::clamp(registers, 0, static_cast<int>(ringRow.size()) - 1);
    std::vector<std::int32_t> words(static_cast<std::size_t>(kOutputCount * (r + 2)), 0);
    std::vector<float> gains(static_cast<std::size_t>(r));
    std::vector<std::int32_t> delays(static_cast<std::size_t>(r));
    for (int o = 0; o < kOutputCount; ++o)
    {
        const int row = o * (r + 2);
        for (int k = 0; k < r; ++k)
        {
            const reflection2D &image =
                images[static_cast<std::size_t>(ringRow[static_cast<std::size_t>(k + 1)])];
            // The image's own gain scaled by its panning gain for this output.
            const float g = image.gains[static_cast<std::size_t>(o)] * image.gain;
            gains[static_cast<std::size_t>(k)] = g;
            delays[static_cast<std::size_t>(k)] = image.delay;
            words[static_cast<std::size_t>(row + k)] = GainWord(g);
        }
        const auto air = AirAbsorptionPair(gains, delays, colour);
        words[static_cast<std::size_t>(row + r)] = air[0];
        words[static_cast<std::size_t>(row + r + 1)] = air[1];
    }
    return words;
}

std::array<LateTapBlock, kOutputCount> LateTapBlocks(std::span<const reflection2D> images,
                                                     std::span<const int> ringRow, int first, int count,
                                                     float colour)
{
    std::array<LateTapBlock, kOutputCount> blocks;
    first = std::max(first, 0);
    // Count is limited to the ring positions that remain after first. With a ring row of 40, first
    // 30 and count 20, only 10 images are taken.
    count = std::clamp(count, 0, std::max(0, static_cast<int>(ringRow.size()) - first));

    // The images in ring order, sorted stably by their first and by their second loudspeaker's
    // output: within one output the taps stay in ring order. The payload is the ring offset.
    std::vector<int> firstKeys(static_cast<std::size_t>(count));
    std::vector<int> secondKeys(static_cast<std::size_t>(count));
    std::vector<int> byFirst(static_cast<std::size_t>(count));
    std::vector<int> bySecond(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const reflection2D &image =
            images[static_cast<std::size_t>(ringRow[static_cast<std::size_t>(first + i)])];
        firstKeys[static_cast<std::size_t>(i)] = image.pairFirst;
        secondKeys[static_cast<std::size_t>(i)] = image.pairSecond;
        byFirst[static_cast<std::size_t>(i)] = i;
        bySecond[static_cast<std::size_t>(i)] = i;
    }
    // Stability keeps equal keys in ring-offset order, and the later merge relies on that order.
    // Keys that are negative or at least kOutputCount fall outside every run and are never sent.
    SortByKeyInt(firstKeys, byFirst);
    SortByKeyInt(secondKeys, bySecond);

    std::vector<float> gains;
    std::vector<std::int32_t> delays;
    gains.reserve(kMaxLateTaps);
    delays.reserve(kMaxLateTaps);
    std::size_t firstRun = 0;
    std::size_t secondRun = 0;
    for (int o = 0; o < kOutputCount; ++o)
    {
        // This output's runs of the two sorted lists.
        while (firstRun < firstKeys.size() && firstKeys[firstRun] < o)
            ++firstRun;
        std::size_t firstEnd = firstRun;
        while (firstEnd < firstKeys.size() && firstKeys[firstEnd] == o)
            ++firstEnd;
        while (secondRun < secondKeys.size() && secondKeys[secondRun] < o)
            ++secondRun;
        std::size_t secondEnd = secondRun;
        while (secondEnd < secondKeys.size() && secondKeys[secondEnd] == o)
            ++secondEnd;

        // Keep the taps of the lowest ring positions: walk both runs in ring order.
        std::size_t keepFirst = firstEnd - firstRun;
        std::size_t keepSecond = secondEnd - secondRun;
        // The two runs are merged by ring offset up to 126 steps, so the kept taps are the lowest
        // offsets across both lists. For example, 80 first and 60 second taps give 140; after 126
        // steps i - firstRun and j - secondRun hold the counts each list keeps.
        if (keepFirst + keepSecond > static_cast<std::size_t>(kMaxLateTaps))
        {
            std::size_t i = firstRun;
            std::size_t j = secondRun;
            for (int kept = 0; kept < kMaxLateTaps; ++kept)
            {
                const bool takeFirst = j == secondEnd || (i < firstEnd && byFirst[i] < bySecond[j]);
                (takeFirst ? i : j)++;
            }
            keepFirst = i - firstRun;
            keepSecond = j - secondRun;
        }

        LateTapBlock &block = blocks[static_cast<std::size_t>(o)];
        // Word 0 is a placeholder until the group count is known.
        block.words.assign(1, 0);
        gains.clear();
        delays.clear();
        const auto put = [&](int offset)
        {
            const reflection2D &image =
                images[static_cast<std::size_t>(ringRow[static_cast<std::size_t>(first + offset)])];
            const float g = image.gain * image.gains[static_cast<std::size_t>(o)];
            block.words.push_back(image.delay);
            block.words.push_back(GainWord(g));
            gains.push_back(g);
            delays.push_back(image.delay);
        };
        // Taps of the first loudspeaker go first, then those of the second, each run still in ring
        // order.
        for (std::size_t k = firstRun; k < firstRun + keepFirst; ++k)
            put(byFirst[k]);
        for (std::size_t k = secondRun; k < secondRun + keepSecond; ++k)
            put(bySecond[k]);
        block.taps = static_cast<int>(gains.size());
        // Each tap takes two words, so an odd tap count leaves a half group of four. The pad (1,
        // 0) is not counted in taps and not fed to the air pair.
        if ((block.words.size() - 1) % 4 != 0)
        {
            block.words.push_back(1);
            block.words.push_back(0);
        }
        // Word 0 counts groups of two taps. For example, 5 taps give 10 words plus a 2-word pad,
        // which is 12 words and a count of 3.
        block.words[0] = static_cast<std::int32_t>((block.words.size() - 1) / 4);
        block.air = AirAbsorptionPair(gains, delays, colour);
    }
    return blocks;
}

void SendDopplerReflections(SceneDevice *device, std::span<const reflection2D> images, int n,
                            const std::int32_t *slopes, int sourceNumber, int registers, int order,
                            float colour)
{
    if (device == nullptr)
        return;
    // The gain rows are sent even when no Doppler block is.
    if (n != 0)
        device->AddDopplerDataToSendBufferDMA(n, slopes, sourceNumber, registers);
    const std::vector<std::int32_t> rows = GainRows(images, RingTableRow(order), registers, colour);
    // Any source number other than 1 writes to the rows of source 2.
    device->AddDataToSendBufferDMA(sourceNumber == 1 ? kGainRowsSource1 : kGainRowsSource2, rows.data(),
                                   static_cast<int>(rows.size()));
}

void SendReflectionTaps(SceneDevice *device, std::span<const reflection2D> images, int count,
                        int sourceNumber, float colour, int order, int first)
{
    if (device == nullptr)
        return;
    const auto blocks = LateTapBlocks(images, RingTableRow(order), first, count, colour);
    for (int o = 0; o < kOutputCount; ++o)
    {
        const LateTapBlock &block = blocks[static_cast<std::size_t>(o)];
        const int address = LateTapAddress(sourceNumber, o);
        device->AddDataToSendBufferDMA(address, block.words.data(), static_cast<int>(block.words.size()));
        // The air pair goes into the same block at offset 0xFD, after the at most 253 words of the
        // taps.
        device->AddDataToSendBufferDMA(address + kLateTapAirOffset, block.air.data(), 2);
    }
}
