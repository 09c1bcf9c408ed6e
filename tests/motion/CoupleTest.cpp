// The couplings' mappings as one table of worked numbers, their scales, the coupling set's pass
// and a real knob driven by the set's 40 ms timer.
#include "motion/CoupleAzi.h"
#include "motion/CoupleDist.h"
#include "motion/CoupleSet.h"
#include "motion/CoupleSpeed.h"
#include "widgets/TQORKnob.h"

#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

namespace
{

// Pi as a float, matching the float parameters of the couplings.
constexpr float kPi = std::numbers::pi_v<float>;

// Kind 1 builds an azimuth coupling and kind 2 a distance coupling; any other kind gives a speed
// coupling. Map works without a knob, so the knob defaults to null.
std::unique_ptr<Couple> Make(CouplingKind kind, TQORKnob *knob = nullptr)
{
    switch (kind)
    {
    case 1:
        return std::make_unique<CoupleAzi>(knob);
    case 2:
        return std::make_unique<CoupleDist>(knob);
    default:
        return std::make_unique<CoupleSpeed>(knob);
    }
}

// theta in degrees as the window turns it into the azimuth range [theta - pi, theta].
float Theta(float degrees)
{
    // The factor is 1/180, so Theta(-90) is -pi/2 and Theta(180) is pi.
    return static_cast<float>(degrees * kPi * 0.005555555555555556);
}

TEST(Couple, WorkedMappings)
{
    // Each case sets one coupling and maps x. The tolerance is relative, 2e-5 of the expected
    // value, plus an absolute 2e-4.
    struct Case
    {
        const char *what;
        CouplingKind kind;
        float minValue, maxValue, minParam, maxParam;
        bool isLin, isAsc;
        float scale;
        float x;
        float expected;
    };
    // Theta(-90) gives the azimuth range [-3pi/2, -pi/2] and Theta(180) gives [0, pi].
    const float t90 = Theta(-90.0f);
    const float t180 = Theta(180.0f);
    // Examples. Linear azimuth pi/2 on 0..pi gives 100 + 100 × 0.5 = 150, and -pi/2 folds to pi/2.
    // Logarithmic 100..10000 at the middle gives 1000. Distance 3 on 1..5 gives 50 and clamps
    // outside the range. Logarithmic descending at 2.5 of 0..10 gives 10000 × 0.01^0.25 ≈ 3162.28.
    // A target range through 0 or below it maps linearly.
    const Case cases[] = {
        {"azimuth pi", 1, 100, 200, 0, kPi, true, true, 1, kPi, 200},
        {"azimuth 0", 1, 100, 200, 0, kPi, true, true, 1, 0, 100},
        {"azimuth pi/2", 1, 100, 200, 0, kPi, true, true, 1, kPi / 2, 150},
        {"azimuth -pi/2 folds to pi/2", 1, 100, 200, 0, kPi, true, true, 1, -kPi / 2, 150},
        {"direction ignored", 1, 100, 200, 0, kPi, true, false, 1, kPi / 2 + 0.5f,
         150 + 50 * 0.5f / (kPi / 2)},
        {"theta -90: ahead of it the end", 1, 100, 200, t90 - kPi, t90, true, true, 1, -kPi / 2, 200},
        {"theta -90: opposite the start", 1, 100, 200, t90 - kPi, t90, true, true, 1, kPi / 2, 100},
        {"theta -90: pi folds to -pi", 1, 100, 200, t90 - kPi, t90, true, true, 1, kPi, 150},
        {"theta 180: pi is the end", 1, 100, 200, t180 - kPi, t180, true, true, 1, kPi, 200},
        {"theta 180: just below -pi is the end", 1, 100, 200, t180 - kPi, t180, true, true, 1, -kPi + 1e-6f,
         200},
        {"theta 180: ahead is the midpoint", 1, 100, 200, t180 - kPi, t180, true, true, 1, kPi / 2, 150},
        {"theta 180: behind too", 1, 100, 200, t180 - kPi, t180, true, true, 1, -kPi / 2, 150},
        {"azimuth logarithmic", 1, 100, 10000, 0, kPi, false, true, 1, kPi / 2, 1000},
        {"distance below the range", 2, 0, 100, 1, 5, true, true, 1, 0.5f, 0},
        {"distance inside", 2, 0, 100, 1, 5, true, true, 1, 3, 50},
        {"distance above", 2, 0, 100, 1, 5, true, true, 1, 9, 100},
        {"descending below", 2, 0, 100, 1, 5, true, false, 1, 0.5f, 100},
        {"descending inside", 2, 0, 100, 1, 5, true, false, 1, 3, 50},
        {"descending above", 2, 0, 100, 1, 5, true, false, 1, 9, 0},
        {"logarithmic", 2, 100, 10000, 0, 10, false, true, 1, 5, 1000},
        {"logarithmic descending", 2, 100, 10000, 0, 10, false, false, 1, 2.5f, 3162.2776f},
        {"a point range gives minValue", 2, 20, 70, 2, 2, true, true, 1, 7, 20},
        {"equal target bounds", 2, 30, 30, 0, 10, false, true, 1, 7, 30},
        {"logarithmic through 0 maps linearly", 2, 0, 100, 0, 10, false, true, 1, 5, 50},
        {"logarithmic gain maps linearly", 2, -12, 12, 0, 10, false, true, 1, 7.5f, 6},
        {"distance scaled: 0.5 of a 20 m diagonal", 2, 0, 100, 0, 10, true, true, 20, 5, 50},
        {"speed acts on the fraction times the scale", 3, 0, 100, 0, 0.5f, true, true, 20, 5, 50},
        {"speed above", 3, 0, 100, 0, 0.5f, true, true, 20, 12, 100},
    };
    for (const Case &c : cases)
    {
        auto couple = Make(c.kind);
        // Scale 20 on the distance stores 0..10 as 0..0.5, so x = 5 is 5/20 = 0.25, halfway,
        // giving 50. Speed keeps 0..0.5 and acts on 0..10, so x = 5 also gives 50.
        couple->Set(c.minValue, c.maxValue, c.minParam, c.maxParam, c.isLin, c.isAsc, c.scale);
        EXPECT_NEAR(couple->Map(c.x), c.expected, std::fabs(c.expected) * 2e-5f + 2e-4f) << c.what;
    }
}

// Distance divides its parameters by the scale: 10/20 = 0.5, and Get at scale 40 returns 20. Speed
// stores them as given, with RangeMax 0.5 × 20 = 10 and then 20 at scale 40. Azimuth is never
// scaled.
TEST(Couple, TheThreeScalesOfSetAndGet)
{
    float minValue, maxValue, minParam, maxParam;
    bool isLin, isAsc;

    CoupleDist distance(nullptr);
    distance.Set(1, 2, 0, 10, true, false, 20);
    EXPECT_EQ(distance.StoredMinParam(), 0.0f);
    EXPECT_EQ(distance.StoredMaxParam(), 0.5f);
    distance.Get(minValue, maxValue, minParam, maxParam, isLin, isAsc, 40);
    EXPECT_EQ(maxParam, 20.0f);
    EXPECT_EQ(distance.RangeMax(), 20.0f) << "re-based on the scale of the Get";
    EXPECT_TRUE(isLin);
    EXPECT_FALSE(isAsc);

    CoupleSpeed speed(nullptr);
    speed.Set(0, 100, 0, 0.5f, true, true, 20);
    EXPECT_EQ(speed.StoredMaxParam(), 0.5f);
    EXPECT_EQ(speed.RangeMax(), 10.0f);
    speed.Get(minValue, maxValue, minParam, maxParam, isLin, isAsc, 40);
    EXPECT_EQ(maxParam, 0.5f);
    EXPECT_EQ(speed.RangeMax(), 20.0f);

    CoupleAzi azimuth(nullptr);
    azimuth.Set(0, 1, -1, 2, true, true, 20);
    EXPECT_EQ(azimuth.StoredMaxParam(), 2.0f) << "the azimuth is never scaled";
    azimuth.Get(minValue, maxValue, minParam, maxParam, isLin, isAsc, 40);
    EXPECT_EQ(maxParam, 2.0f);
    // A coupling counts as initialised only after Set.
    EXPECT_FALSE(CoupleAzi(nullptr).IsInitialised());
    EXPECT_TRUE(azimuth.IsInitialised());
}

// A knob like the effects' rate knobs: 0..100 for 0.01..10.
struct RateKnob : TQORKnob
{
    // Linear from 0.01 to 10 over 100 positions is about 0.1 per position, hence the 0.06
    // tolerance on knob values.
    RateKnob()
    {
        SetMax(100);
        SetValueMode(vmLinear);
        SetValueMin(0.01f);
        SetValueMax(10.0f);
        Loaded();
        // Counts OnChange, so a test can show that a slot's knob was never touched.
        connect(this, &TQORKnob::OnChange, [this] { ++changes; });
    }
    int changes = 0;
};

TEST(CoupleSet, APassAppliesEachSlotsQuantityAndClearReleases)
{
    RateKnob k1, k2, k3;
    CoupleDist distance(&k1);
    distance.Set(0.01f, 10, 0, 10, true, true, 1);
    CoupleAzi azimuth(&k2);
    azimuth.Set(0.01f, 10, 0, kPi, true, true, 1);
    CoupleSpeed speed(&k3);
    speed.Set(0.01f, 10, 0, 1, true, true, 10);
    CoupleSet set;
    // The timer is stopped so that only the explicit ApplyAll calls drive the knobs.
    set.Stop();
    // Capturing makes the knob inactive until Clear releases it.
    distance.Capture();
    azimuth.Capture();
    // The distance goes in slot 0 and the azimuth in slot 2, leaving slot 1 empty.
    set.SetCouple(&distance, 0);
    set.SetCouple(&azimuth, 2);
    EXPECT_FALSE(k1.Active());
    // Pi sends the azimuth knob to its top of 10. Distance 5 on 0..10 gives 0.01 + 0.5 × 9.99 ≈ 5.
    // Speed 2.5 against 0..10 (1 × scale 10) later gives about 2.5.
    set.SetSourceState(kPi, 5.0f, 2.5f);
    set.ApplyAll();
    EXPECT_NEAR(k1.GetValue(), 5.0f, 0.06f);
    EXPECT_NEAR(k2.GetValue(), 10.0f, 1e-5f);
    EXPECT_EQ(k3.changes, 0) << "an empty slot is skipped";
    set.SetCouple(&speed, 1);
    set.ApplyAll();
    EXPECT_NEAR(k3.GetValue(), 2.5f, 0.06f);

    // Clear empties all three slots and reactivates the captured knobs, while the couplings keep
    // their settings.
    set.Clear();
    EXPECT_TRUE(k1.Active());
    EXPECT_TRUE(k2.Active());
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(set.GetCouple(slot), nullptr);
    EXPECT_TRUE(distance.IsInitialised()) << "the couplings themselves live on";
}

TEST(CoupleSet, NoValueThatIsNotFiniteReachesTheKnob)
{
    RateKnob knob;
    knob.SetPosition(40);
    CoupleDist couple(&knob);
    couple.Set(0.01f, 10, 0, 10, true, true, 1);
    CoupleSet set;
    set.Stop();
    set.SetCouple(&couple, 0);
    // A NaN distance must leave the knob at position 40.
    set.SetSourceState(0, std::nanf(""), 0);
    set.ApplyAll();
    EXPECT_EQ(knob.Position(), 40);
}

TEST(CoupleSet, ItsFortyMillisecondTimerDrivesTheKnob)
{
    RateKnob knob;
    CoupleDist couple(&knob);
    couple.Set(0.01f, 10, 0, 10, true, true, 1);
    CoupleSet set;
    // The set starts its timer at construction: 40 ms, precise type.
    QTimer *timer = set.Timer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 40);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    set.SetCouple(&couple, 0);
    set.SetSourceState(0, 7.0f, 0);
    // Invoking the signal directly runs one pass synchronously.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); // as it comes every 40 ms
    EXPECT_NEAR(knob.GetValue(), 7.0f, 0.06f);
    set.Stop();
    EXPECT_FALSE(set.IsRunning());
}

} // namespace
