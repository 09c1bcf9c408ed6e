/*
 * Checks the two value types behind the recording. RecordedPoint is fourteen floats: two sources,
 * a listener, an azimuth and a reference. RecordedEvent is an id with a list of float values and a
 * MIDI flag. Points are compared one component at a time, by x and y alone. Events are checked for
 * indexed access with range errors, for scaling a 0 to 127 value onto a min to max range, and for
 * comparing ids and whole value lists.
 */
#include "automation/RecordedEvent.h"
#include "automation/RecordedPoint.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace
{

TEST(RecordedPoint, DefaultIsAllZero)
{
    const RecordedPoint p;
    // Fourteen floats and nothing else, so the byte comparison below covers the whole object.
    static_assert(sizeof(RecordedPoint) == 14 * sizeof(float));
    const float zeros[14] = {};
    EXPECT_EQ(std::memcmp(&p, zeros, sizeof zeros), 0);
}

TEST(RecordedPoint, ComponentsCompareExactly)
{
    RecordedPoint a;
    a.source1.Set(1.0f, 2.0f);
    a.source2.Set(-3.0f, 4.0f);
    a.listener.Set(0.5f, 0.5f);
    a.listenerAzimuth = 0.0f;
    a.listenerReference = 1.0f;

    RecordedPoint b = a;
    b.source1.Set(1.001f, 2.0f);
    EXPECT_FALSE(a.Source1Equals(b));
    EXPECT_TRUE(a.Source2Equals(b));
    EXPECT_TRUE(a.ListenerEquals(b));

    b = a;
    // Floats near 4.0 are about 4.8e-7 apart, so adding 1e-6 gives a distinct value; the
    // difference, squared near 1e-12, does not vanish.
    b.source2.Set(-3.0f, 4.0f + 1e-6f);
    EXPECT_TRUE(a.Source1Equals(b));
    EXPECT_FALSE(a.Source2Equals(b));

    b = a;
    b.listenerAzimuth = 0.1f;
    EXPECT_FALSE(a.ListenerEquals(b));
    b = a;
    b.listenerReference = 1.5f;
    EXPECT_FALSE(a.ListenerEquals(b));
    b = a;
    b.listener.Set(0.5f, 0.25f);
    EXPECT_FALSE(a.ListenerEquals(b));

    // Only differences whose squares vanish in single precision count as none.
    RecordedPoint tiny;
    // 1e-30 squared is 1e-60, below the smallest float, so it becomes 0; 1e-15 squares to 1e-30,
    // which a float still holds.
    tiny.source1.x = 1e-30f;
    EXPECT_TRUE(RecordedPoint().Source1Equals(tiny));
    tiny.source1.x = 1e-15f;
    EXPECT_FALSE(RecordedPoint().Source1Equals(tiny));

    // The stored polar form plays no part: positions are compared by x and y.
    b = a;
    b.source1.angle = 2.0f;
    EXPECT_TRUE(a.Source1Equals(b));
}

TEST(RecordedEvent, ValuesAndRangeErrors)
{
    const RecordedEvent one(1100, 1.0f, false);
    EXPECT_EQ(one.GetId(), 1100);
    EXPECT_EQ(one.ValueCount(), 1);
    EXPECT_FALSE(one.IsFromMidi());
    EXPECT_EQ(one.GetValue(0), 1.0f);
    EXPECT_THROW(one.GetValue(1), std::out_of_range);

    const RecordedEvent two(2000, 0.25f, 0.75f, true);
    EXPECT_EQ(two.ValueCount(), 2);
    EXPECT_EQ(two.GetValue(1), 0.75f);
    EXPECT_TRUE(two.IsFromMidi());

    const RecordedEvent none(3000, std::vector<float>{}, false);
    EXPECT_EQ(none.ValueCount(), 0);
    EXPECT_THROW(none.GetValue(0), std::out_of_range);
    EXPECT_THROW(none.ScaledValue(0.0f, 1.0f), std::out_of_range);
}

TEST(RecordedEvent, ScaledValueMapsTheMidiRangeOntoMinMax)
{
    struct Case
    {
        float value, min, max;
        long double expected;
    };
    // With 127 as the top of the range, 63.5 on -10..10 gives -10 + 0.5 * 20 = 0; EXPECT_EQ allows
    // no rounding, so the ends of each range must come out exact.
    const Case cases[] = {
        {127.0f, 0.0f, 359.0f, 359.0L}, {0.0f, 0.0f, 359.0f, 0.0L},     {127.0f, 0.0f, 3.0f, 3.0L},
        {63.5f, -10.0f, 10.0f, 0.0L},   {127.0f, -12.0f, 12.0f, 12.0L}, {0.0f, 20.0f, 20000.0f, 20.0L},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordedEvent(5, c.value, true).ScaledValue(c.min, c.max), c.expected) << c.value;
    // Truncating the top value gives the top position of an integer range.
    EXPECT_EQ(static_cast<int>(RecordedEvent(5, 127.0f, true).ScaledValue(0.0f, 3.0f)), 3);
}

TEST(RecordedEvent, SameIdAndSameValues)
{
    const RecordedEvent a(5, 0.5f, false);
    const RecordedEvent b(5, 0.5f, 1.0f, false);
    EXPECT_TRUE(a.HasSameId(b));
    EXPECT_FALSE(a.HasSameValues(b));

    EXPECT_TRUE(a.HasSameValues(RecordedEvent(7, 0.5f, true))); // ids and origin not compared
    EXPECT_FALSE(a.HasSameId(RecordedEvent(7, 0.5f, true)));
    EXPECT_TRUE(RecordedEvent(1, std::vector<float>{}, false)
                    .HasSameValues(RecordedEvent(2, std::vector<float>{}, false)));
    EXPECT_FALSE(RecordedEvent(1, 0.0f, 1.0f, false).HasSameValues(RecordedEvent(1, 1.0f, 0.0f, false)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never equals itself, so events that hold NaN never have the same values.
    EXPECT_FALSE(RecordedEvent(1, nan, false).HasSameValues(RecordedEvent(1, nan, false)));
}

} // namespace
