/*
 * Checks the processing unit's address map from several sides. Per-mode rows of register addresses
 * must never overlap, and Lookup must name an address with its encoding, owner and word range.
 * Format must render a word as text, and CheckWrite, CheckBlock and the single-value checks must
 * reject writes outside their limits. A check returns a problem that is empty when the write is
 * fine, so EXPECT_FALSE on a check means it passes. The last test covers UnitTaskWord, whose bits
 * carry different names in the spatial and stereo modes.
 */
#include "processing/UnitAddressMap.h"

#include "processing/UnitTaskWord.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr UnitMode Spatial = UnitMode::Spatial;
constexpr UnitMode Stereo = UnitMode::Stereo;

// For each mode, every address a row claims is recorded with the row's name; a second claim makes
// emplace fail and reports both names.
TEST(UnitAddressMap, NoAddressHasTwoMeaningsInOneMode)
{
    for (UnitMode mode : {Spatial, Stereo})
    {
        std::map<std::uint32_t, std::string> claimed;
        for (const UnitAddressRow &row : UnitAddressMap::Rows())
        {
            // A row carries a bit set of the maps it belongs to, so one row can appear in both
            // modes; rows outside the current mode are skipped.
            if (!(row.modes & (mode == Spatial ? kSpatialMap : kStereoMap)))
                continue;
            // A row whose words exceed its stride would overlap its own next element and flood the
            // loop below with self-collisions, so the test stops here instead.
            ASSERT_LE(row.words, row.stride) << row.name;
            for (int e = 0; e < row.elements; ++e)
                for (int w = 0; w < row.words; ++w)
                {
                    // Element e, word w lies at base + e * stride + w; with base 0x100, stride 4
                    // and 2 words, element 1 claims 0x104 and 0x105 and leaves 0x106 and 0x107
                    // free.
                    const std::uint32_t address = row.base + e * row.stride + w;
                    auto [at, inserted] = claimed.emplace(address, row.name);
                    EXPECT_TRUE(inserted) << std::hex << address << " " << row.name << " and " << at->second;
                    // Every claimed address must stay below 2^23.
                    EXPECT_LT(address, 0x800000u);
                }
        }
    }
}

TEST(UnitAddressMap, LookupNamesEncodingsRangesAndOwners)
{
    struct Case
    {
        UnitMode mode;
        std::uint32_t address;
        const char *name;
        Encoding encoding;
        const char *owner;
    };
    // One address can mean different things per mode. 0x6000 is output1.firLength in stereo but
    // lateTaps1.output1.count in spatial. There each tap takes a delay word and a gain word, so
    // tap[0] sits at 0x6001 and 0x6002 and tap[1] at 0x6003 and 0x6004.
    const Case cases[] = {
        {Stereo, 0x805, "mixGainA", Encoding::Q21, "InputMixer"},
        {Stereo, 0x821, "output1.delay", Encoding::Samples, "OutputMixer"},
        {Stereo, 0x82B, "output6.delay", Encoding::Samples, "OutputMixer"},
        {Stereo, 0x845, "output6.gain", Encoding::Q22, "OutputMixer"},
        {Stereo, 0x764 + 19, "output6.eq[3].a1", Encoding::Q20, "OutputMixer"},
        {Stereo, 0xC9A, "graphicEqMix[30].a1", Encoding::Q20, "GraphicEqualizer"},
        {Stereo, 0xC9B, "graphicEqMix.gain", Encoding::Q21, "GraphicEqualizer"},
        {Stereo, 0x6000, "output1.firLength", Encoding::Integer, "OutputMixer"},
        {Stereo, 0x6A00 + 511, "output6.fir[510]", Encoding::Q22, "OutputMixer"},
        {Stereo, 0x6D40 + 3, "output6.iir[0].b2", Encoding::HalvedQ23, "OutputMixer"},
        {Stereo, 0x33, "controlWord", Encoding::Integer, "USBConnection"},
        {Spatial, 0x62, "taskWord", Encoding::Integer, "USBConnection"},
        {Spatial, 0x6000, "lateTaps1.output1.count", Encoding::Integer, "TVirtualSource"},
        {Spatial, 0x5A00 + 0x600 * 2 + 0x100 * 5 + 0xFD, "lateTaps2.output6.airGain", Encoding::Q23,
         "TVirtualSource"},
        {Spatial, 0x6003, "lateTaps1.output1.tap[1].delay", Encoding::Samples, "TVirtualSource"},
        {Spatial, 0x6004, "lateTaps1.output1.tap[1].gain", Encoding::Q23, "TVirtualSource"},
        {Spatial, 0x116, "effect1.dry", Encoding::Mix, "Effect"},
        {Spatial, 0x121 + 15, "effect2.level", Encoding::Q21, "Effect"},
        {Spatial, 398 + 13, "eq2.mid2Gain", Encoding::Q21, "ParameterEqualizer"},
        {Spatial, 549, "reverb.tank2.dampingGain", Encoding::Q23, "DattoroRev"},
        {Spatial, 776, "source2.directDelay", Encoding::Samples, "TVirtualRoom"},
        {Spatial, 1026 + 4 * 23, "source1.reflection23.delay", Encoding::Samples, "TVirtualRoom"},
        {Spatial, 1123, "source2.reflection0.delay", Encoding::Samples, "TVirtualRoom"},
        {Spatial, 0x660 + 20, "crossoverHighPass[3].a1", Encoding::HalvedQ23, "TVirtualRoom"},
        {Spatial, 0x5700 + 14 * 17 + 13, "directRing1.block17.increment[5]", Encoding::Q23, "TVirtualSource"},
        {Spatial, 0x5C00 + 506, "reflectionRing1[506]", Encoding::Samples, "TVirtualSource"},
        {Spatial, 0xC5, "output6.compensation", Encoding::Samples, "TVirtualRoom"},
    };
    for (const Case &c : cases)
    {
        const UnitAddress found = UnitAddressMap::Lookup(c.mode, c.address);
        // Lookup returns a value that tests false for an unmapped address; the assert keeps the
        // accessors below from running on it.
        ASSERT_TRUE(found) << std::hex << c.address;
        EXPECT_EQ(found.Name(), c.name) << std::hex << c.address;
        EXPECT_EQ(found.WordEncoding(), c.encoding) << c.name;
        EXPECT_STREQ(found.Owner(), c.owner) << c.name;
    }

    // Word limits are raw words, while MaxValue is in decoded units: a mix word tops out at 1.0,
    // while 0xC0 allows up to 2023.
    const UnitAddress delay = UnitAddressMap::Lookup(Stereo, 0x821);
    EXPECT_EQ(delay.MinWord(), 0);
    EXPECT_EQ(delay.MaxWord(), 7679);
    EXPECT_EQ(UnitAddressMap::Lookup(Spatial, 0xC0).MaxValue(), 2023.0);
    EXPECT_EQ(UnitAddressMap::Lookup(Spatial, 0x116).MaxValue(), 1.0);

    // Each program has its own map; 0x33, 0x3F and 0x62 are in both.
    for (std::uint32_t address : {0x64u, 0x302u, 0x5700u, 0x102u, 0x141u})
        EXPECT_FALSE(UnitAddressMap::Lookup(Stereo, address)) << std::hex << address;
    // These addresses are held only by the stereo map, so the spatial lookup finds nothing.
    for (std::uint32_t address : {0x63u, 0x805u, 0x6C00u, 0xA9Cu})
        EXPECT_FALSE(UnitAddressMap::Lookup(Spatial, address)) << std::hex << address;
    EXPECT_FALSE(UnitAddressMap::Lookup(Spatial, 0x6BFF)); // the last word of a late-tap block is free
}

// Format writes the address, the name, the encoding name and the decoded value. Integer words add
// their hex form and a decoding of their task or control bits. An address outside the mode's map
// gets neither name nor encoding.
TEST(UnitAddressMap, FormatsNamesAndRealValues)
{
    // 1048576 is 2^20, and a Q21 word divides by 2^21, giving 0.5.
    EXPECT_EQ(UnitAddressMap::Format(Stereo, 0x805, 1048576), "0x805 mixGainA Q21 = 0.5");
    // -4194304 is -2^22, so Q22 gives exactly -1.
    EXPECT_EQ(UnitAddressMap::Format(Stereo, 0x840, -4194304), "0x840 output1.gain Q22 = -1");
    EXPECT_EQ(UnitAddressMap::Format(Stereo, 0x821, 480), "0x821 output1.delay samples = 480");
    EXPECT_EQ(UnitAddressMap::Format(Spatial, 0x62, 0x502000),
              "0x62 taskWord integer = 5251072 (0x502000) earlyReflections|scene|reflectionRegisters24");
    // 0x2123 splits into 0x2, shown as output 1, and the level 0x123 = 291.
    EXPECT_EQ(UnitAddressMap::Format(Stereo, 0x33, 0x2123),
              "0x33 controlWord integer = 8483 (0x2123) (output 1 volume 291)");
    EXPECT_EQ(UnitAddressMap::Format(Stereo, 0x64, 3), "0x64 (not in the stereo map) = 3 (0x3)");
    // A halved Q23 word stores half the coefficient: 4194304 / 2^23 = 0.5, doubled to 1.
    EXPECT_EQ(UnitAddressMap::Format(Stereo, 0x6C01, 4194304), "0x6C01 output1.iir[0].b0 halved Q23 = 1");
}

TEST(UnitAddressMap, RegisterWritesAreChecked)
{
    struct Case
    {
        UnitMode mode;
        std::uint32_t address;
        std::int32_t word;
        bool fine;
    };
    // Most cases come in pairs on either side of one limit, such as the stereo delay words 0 to
    // 7679 at 0x821 and volume levels up to 1023 in the control word.
    const Case cases[] = {
        {Stereo, 0x821, 7679, true},
        {Stereo, 0x821, 7680, false},
        {Stereo, 0x82B, -1, false},
        {Stereo, 0x820, 2, true},
        {Stereo, 0x820, 3, false},
        {Spatial, 0xC3, 2023, true},
        {Spatial, 0xC3, 2024, false},
        {Spatial, 0x116, -1, false}, // mix words are not negative
        {Spatial, 0x141, 0, false},  // effect slot 3
        {Spatial, 0x102, 0, false},  // inside slot 1, but never written
        {Stereo, 0x64, 0, false},    // a spatial register
        {Spatial, 0x64, 3, true},
        {Spatial, 0x64, 2, false},
        {Stereo, 0x3F, 4, true},
        {Stereo, 0x3F, 3, false},
        {Stereo, 0x33, 0x2000 + 1023, true}, // output 1 volume
        {Stereo, 0x33, 0x7000 + 1023, true}, // output 6 volume
        {Stereo, 0x33, 0x2000 + 1024, false},
        {Spatial, 0x33, 0xD003, true}, // both inputs muted
        {Spatial, 0x33, 0xD004, false},
        {Spatial, 0x33, 0x103F, true}, // all outputs muted
        {Spatial, 0x33, 0x1040, false},
        {Spatial, 0x33, 0x8000, false},
        {Spatial, 0x62, 0x502001, true},
        {Stereo, 0x62, 0x502000, false},
        {Stereo, 0x62, 0xFC0E, true},   // every output routed, every graphic equaliser on
        {Spatial, 0x62, 0x800, false},  // effect slot 3
        {Spatial, 0x62, 0x20040, true}, // clear a stand-alone mode
        {Spatial, 0x62, 0x40, false},
    };
    for (const Case &c : cases)
    {
        // A problem converts to false when empty, so !problem is true exactly for an accepted
        // write; value_or prints the message otherwise.
        const MapProblem problem = UnitAddressMap::CheckWrite(c.mode, c.address, c.word);
        EXPECT_EQ(!problem, c.fine) << std::hex << c.address << " " << c.word << ": "
                                    << problem.value_or("fine");
    }
    // The dereference relies on a problem being returned, which the table above already expects
    // for this write.
    EXPECT_NE(UnitAddressMap::CheckWrite(Spatial, 0x141, 0)->find("effect slot 3"), std::string::npos);
}

// Encodes one IIR section as five halved Q23 words in the block's order b0, b1, b2, a2, a1, with
// a2 ahead of a1.
std::vector<std::int32_t> Section(double b0, double b1, double b2, double a2, double a1)
{
    std::vector<std::int32_t> words;
    for (double c : {b0, b1, b2, a2, a1})
        words.push_back(EncodeWord(c, Encoding::HalvedQ23));
    return words;
}

TEST(UnitAddressMap, FilterBlocksAreCheckedWhole)
{
    // FIR: [N - 1][N taps], N odd, at most 512 words.
    std::vector<std::int32_t> fir = {4, 1, 2, 3, 2, 1};
    // The first word is N - 1 = 4, so the block holds N = 5 taps, an odd count, in six words.
    EXPECT_FALSE(UnitAddressMap::CheckBlock(Stereo, 0x6200, fir));
    // The same words one address later are rejected, since a block must start its area.
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Stereo, 0x6201, fir)); // not at the start of its area
    fir[0] = 5;
    EXPECT_TRUE(UnitAddressMap::CheckFirBlock(fir)); // N = 6
    std::vector<std::int32_t> longest(512, 0);
    longest[0] = 510;
    // 510 declares 511 taps, which fill exactly 512 words together with the length word.
    EXPECT_FALSE(UnitAddressMap::CheckBlock(Stereo, 0x6000, longest));
    longest.push_back(0);
    // One word past 512 is rejected even though the tail is zero.
    EXPECT_TRUE(UnitAddressMap::CheckFirBlock(longest));
    EXPECT_TRUE(UnitAddressMap::CheckFirBlock(std::vector<std::int32_t>{20, 1, 2})); // shorter than N + 1

    // IIR: [S][5S halved words], S at most 8, every section stable.
    std::vector<std::int32_t> iir = {2};
    // Two sections give the count word plus ten coefficients, eleven words in all before the pad.
    for (int s = 0; s < 2; ++s)
    {
        // With a2 = 0.5 and a1 = -1.4, |a2| < 1 and |a1| = 1.4 < 1 + a2 = 1.5, so both poles lie
        // inside the unit circle.
        const auto section = Section(0.1, 0.2, 0.1, 0.5, -1.4);
        iir.insert(iir.end(), section.begin(), section.end());
    }
    iir.push_back(0); // the odd count is padded with one word
    EXPECT_FALSE(UnitAddressMap::CheckBlock(Stereo, 0x6C40, iir));
    // a2 = 1.01 gives the poles a product above one, so at least one lies outside the circle.
    const auto unstable = Section(1, 0, 0, 1.01, 0);
    // Overwrites the second section, which starts after the count word and the first five words.
    std::copy(unstable.begin(), unstable.end(), iir.begin() + 6);
    EXPECT_TRUE(UnitAddressMap::CheckIirBlock(iir));
    const auto ringing = Section(1, 0, 0, 0.5, -1.5); // |a1| = 1 + a2: a pole on the circle
    std::copy(ringing.begin(), ringing.end(), iir.begin() + 6);
    // Equality is rejected too: stability needs |a1| strictly below 1 + a2.
    EXPECT_TRUE(UnitAddressMap::CheckIirBlock(iir));

    // Nine sections need 1 + 45 = 46 words, one section beyond the limit of eight.
    std::vector<std::int32_t> nine(46, 0);
    nine[0] = 9;
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Stereo, 0x6C00, nine));
    std::vector<std::int32_t> eight(42, 0);
    eight[0] = 8;
    EXPECT_FALSE(UnitAddressMap::CheckBlock(Stereo, 0x6D40, eight)); // 41 words and the pad
}

TEST(UnitAddressMap, OtherBlocksMustStayInTheMap)
{
    // 39 reflection Doppler blocks of 13 words fill the ring; the last one's pad falls just past it.
    std::vector<std::int32_t> block(14, 0);
    // The header word has bit 23 set, so it sign-extends to -8388608 + 1024; blocks start at
    // 0x5C00 + 13k, and k = 38 is the last.
    block[0] = SignExtendWord(0x800000 + 1024);
    EXPECT_FALSE(UnitAddressMap::CheckBlock(Spatial, 0x5C00 + 38 * 13, block));
    block[13] = 5; // not a pad
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Spatial, 0x5C00 + 38 * 13, block));
    // A late-tap block of 63 groups reaches the air pair with its pad.
    std::vector<std::int32_t> taps(254, 0);
    // A count of 63 means 1 + 4 * 63 = 253 words, and the 254th is the pad.
    taps[0] = 63;
    EXPECT_FALSE(UnitAddressMap::CheckBlock(Spatial, 0x6600, taps));
    // A count of 64 declares 1 + 4 * 64 = 257 words, more than the block holds.
    taps[0] = 64;
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Spatial, 0x6600, taps));
    // Gain rows running into unmapped memory, and a stereo block in the spatial map.
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Spatial, 0x5900, std::vector<std::int32_t>(160, 1)));
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Spatial, 0x700, std::vector<std::int32_t>(20, 0)));
    // An empty block is rejected even at the start of a FIR area, since it has no length word.
    EXPECT_TRUE(UnitAddressMap::CheckBlock(Stereo, 0x6000, std::vector<std::int32_t>{}));
}

TEST(UnitAddressMap, SingleValueChecks)
{
    // 7679 is the largest delay word, the same limit CheckWrite applies at 0x821.
    EXPECT_FALSE(UnitAddressMap::CheckOutputDelay(7679));
    EXPECT_TRUE(UnitAddressMap::CheckOutputDelay(7680));
    EXPECT_FALSE(UnitAddressMap::CheckEffectSlot(2));
    EXPECT_TRUE(UnitAddressMap::CheckEffectSlot(3));
    // An address 22 words into the area from 0x161 belongs to slot 4, while 23 words past 0x101
    // belongs to no slot and gives 0.
    EXPECT_EQ(UnitAddressMap::EffectSlotOf(0x161 + 22), 4);
    EXPECT_EQ(UnitAddressMap::EffectSlotOf(0x101 + 23), 0);
    // The top hex digit selects the output, 0x3 giving output 2, and the rest carries the level,
    // here 513.
    const ControlWord volume = UnitAddressMap::DecodeControlWord(0x3000 + 513);
    EXPECT_EQ(volume.kind, ControlWord::Volume);
    EXPECT_EQ(volume.output, 2);
    EXPECT_EQ(volume.level, 513);
    // Coefficients come in section order b0, b1, b2, a2, a1. a2 = 0.9 with |a1| = 1.8 < 1.9
    // passes, while a2 = -1.0 with a1 = 0 puts poles at plus and minus one, on the circle.
    EXPECT_TRUE(UnitAddressMap::IsStable({1, 0, 0, 0.9, -1.8}));
    EXPECT_FALSE(UnitAddressMap::IsStable({1, 0, 0, -1.0, 0}));
}

TEST(UnitTaskWord, OneBitTwoMeanings)
{
    // The same bit, 0x400, names different tasks in the two modes.
    EXPECT_EQ(UnitTaskWord::Name(Spatial, 0x400), "effectChannel2");
    EXPECT_EQ(UnitTaskWord::Name(Stereo, 0x400), "output1Routed");
    // A bit without a name in this mode gives an empty name, and Describe then prints it in hex.
    EXPECT_EQ(UnitTaskWord::Name(Stereo, 0x10000), "");
    // Every named bit must map back to its own mask by name, in each mode.
    for (UnitMode mode : {Spatial, Stereo})
        for (const UnitTaskBit &bit : UnitTaskWord::Bits())
        {
            const std::string_view name = UnitTaskWord::Name(mode, bit.mask);
            if (!name.empty())
            {
                EXPECT_EQ(UnitTaskWord::ByName(mode, name), bit.mask) << name;
            }
        }
    // A name from the other mode's bits is unknown here and gives 0.
    EXPECT_EQ(UnitTaskWord::ByName(Stereo, "scene"), 0u);
    EXPECT_EQ(UnitTaskWord::Describe(Spatial, 0x50A000),
              "earlyReflections|lateReflections|scene|reflectionRegisters24");
    EXPECT_EQ(UnitTaskWord::Describe(Stereo, 0x10C00), "output1Routed|output2Routed|0x10000");
    EXPECT_EQ(UnitTaskWord::Describe(Stereo, 0), "none");
    // Equaliser n maps to 1 << n, so 3 gives 0x8.
    EXPECT_EQ(UnitTaskWord::EqualizerBit(3), 0x8u);
    EXPECT_EQ(UnitTaskWord::EffectBit(4), 0x1000u);
    // EffectBit(4) is 0x1000, and slot 5 has no bit, so it gives 0.
    EXPECT_EQ(UnitTaskWord::EffectBit(5), 0u);
}

} // namespace
