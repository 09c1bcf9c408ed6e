/*
 * Checks the global settings' unit conversions and their stored form. The static conversions are
 * tested on their own, then through an instance whose distanceUnits and temperatureUnits switch it
 * from metres and Celsius to feet and Fahrenheit. A save, then a load, must give back the same
 * fields. A load from an element with a bad, missing or overflowing temperature must throw
 * XmlError and keep what it had already read.
 */
#include "shell/TGlobalSettings.h"

#include "shell/XmlDocument.h"

#include <gtest/gtest.h>

namespace
{

TEST(TGlobalSettings, ConversionsUseTheirConstants)
{
    EXPECT_FLOAT_EQ(TGlobalSettings::CelsiusToFahrenheit(25.0f), 77.0f);
    EXPECT_FLOAT_EQ(TGlobalSettings::CelsiusToFahrenheit(30.0f), 86.0f);
    EXPECT_FLOAT_EQ(TGlobalSettings::FahrenheitToCelsius(77.0f), 25.0f);
    EXPECT_FLOAT_EQ(TGlobalSettings::MetersToFeet(1.0f), 3.28f);
    // The round trip is not exact because the two factors are not inverses: 1 m gives 3.28 ft, and
    // 3.28 ft × 0.3048 gives 0.999744 m.
    EXPECT_FLOAT_EQ(TGlobalSettings::FeetToMeters(TGlobalSettings::MetersToFeet(1.0f)), 0.999744f);

    TGlobalSettings settings;
    // A new instance has both unit fields at 0, which means metres and Celsius, and the
    // user-facing values pass through unchanged.
    EXPECT_EQ(settings.DistanceUnitText(), "m");
    EXPECT_EQ(settings.DistanceToUser(2.0f), 2.0f);
    EXPECT_EQ(settings.TemperatureToUser(30.0f), 30.0f);
    settings.distanceUnits = 1;
    settings.temperatureUnits = 1;
    EXPECT_EQ(settings.DistanceUnitText(), "ft");
    EXPECT_FLOAT_EQ(settings.DistanceToUser(1.0f), 3.28f);
    EXPECT_FLOAT_EQ(settings.DistanceFromUser(3.28f), 0.999744f);
    EXPECT_EQ(settings.TemperatureToUser(30.0f), 86.0f);
    EXPECT_FLOAT_EQ(settings.TemperatureFromUser(86.0f), 30.0f);
}

TEST(TGlobalSettings, ElementRoundTripAndFailures)
{
    TGlobalSettings settings;
    settings.distanceUnits = 1;
    settings.temperature = 22.3f;
    XmlDocument document;
    // The saved form is three child elements, in the order distanceUnits, temperatureUnits,
    // temperature.
    XmlElement element = document.CreateRoot("settings").Add("globalSettings");
    settings.SaveToXML(element);
    ASSERT_EQ(element.ChildCount(), 3);
    EXPECT_EQ(element.Children()[0].Name(), "distanceUnits");
    EXPECT_EQ(element.Children()[1].Name(), "temperatureUnits");
    // 22.3f has no exact float value, so its stored text has 15 significant digits and still reads
    // back as exactly 22.3f.
    EXPECT_EQ(element.ReadText("temperature"), "22.2999992370605");

    TGlobalSettings read;
    read.LoadFromXML(element);
    EXPECT_EQ(read.distanceUnits, 1);
    EXPECT_EQ(read.temperatureUnits, 0);
    EXPECT_EQ(read.temperature, 22.3f);

    // The three texts are a temperature that is not a number, a missing temperature and a
    // temperature beyond float range. Each comes after both unit keys.
    for (const char *bad : {"<g><distanceUnits>1</distanceUnits><temperatureUnits>1</temperatureUnits>"
                            "<temperature>abc</temperature></g>",
                            "<g><distanceUnits>1</distanceUnits><temperatureUnits>1</temperatureUnits></g>",
                            "<g><distanceUnits>1</distanceUnits><temperatureUnits>1</temperatureUnits>"
                            "<temperature>1e300</temperature></g>"})
    {
        XmlDocument damaged;
        ASSERT_TRUE(damaged.LoadText(bad));
        TGlobalSettings target;
        EXPECT_THROW(target.LoadFromXML(damaged.Root()), XmlError) << bad;
        EXPECT_EQ(target.temperatureUnits, 1) << "keys before the failure stay read";
        // A failed temperature leaves the default of 25 in place.
        EXPECT_EQ(target.temperature, 25.0f);
    }
}

} // namespace
