#pragma once

#include "shell/XmlElement.h"

#include <atomic>
#include <cstdint>
#include <string>

// The units in which the operator sees distances and temperatures, and the air temperature the
// scene uses for the speed of sound and air absorption. Internally distances are metres and
// temperatures degrees Celsius. The fields are atomic: the scene thread reads the temperature
// while the options dialog may set it.
class TGlobalSettings
{
public:
    std::atomic<std::uint8_t> distanceUnits{0};    // 0 metres, 1 feet
    std::atomic<std::uint8_t> temperatureUnits{0}; // 0 degrees Celsius, 1 degrees Fahrenheit
    std::atomic<float> temperature{25.0f};         // degrees Celsius
    // The temperatures the Options dialog offers, degrees Celsius.
    static constexpr float MinTemperature = -10.0f;
    static constexpr float MaxTemperature = 50.0f;

    // The conversions multiply in extended precision. Feet are 3.28 to the metre one way and
    // 0.3048 metre the other, so a round trip drifts slightly (1 m gives 0.999744 m).
    static float FeetToMeters(float x);
    static float MetersToFeet(float x);
    static float FahrenheitToCelsius(float x);
    static float CelsiusToFahrenheit(float x);

    float DistanceFromUser(float x) const;
    float DistanceToUser(float x) const;
    // The same for showing a distance as text: in double precision, so that the largest
    // distances a float holds stay finite in feet.
    double DistanceToUserShown(float x) const;
    // "ft" or "m".
    std::string DistanceUnitText() const;
    float TemperatureFromUser(float x) const;
    float TemperatureToUser(float x) const;

    // The element "globalSettings": "distanceUnits" and "temperatureUnits" as integers,
    // "temperature" as a decimal number, brought into MinTemperature .. MaxTemperature. The read
    // throws XmlError on a missing or malformed key.
    void LoadFromXML(const XmlElement &element);
    void SaveToXML(XmlElement element) const;
};

// The one instance, created first by the start-up routine and freed at shutdown.
extern TGlobalSettings *settingsGlobal;
