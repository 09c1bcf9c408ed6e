/*
 * Converts distances and temperatures between the internal metres and degrees Celsius and the
 * operator's chosen units. It also reads and writes those choices and the air temperature as XML
 * keys. Each unit field picks its conversion: 1 means feet or Fahrenheit, and any other value
 * passes the number through unchanged.
 */
#include "shell/TGlobalSettings.h"

#include <algorithm>

TGlobalSettings *settingsGlobal = nullptr;

namespace
{

constexpr long double FeetPerMetre = 3.28L;

} // namespace

float TGlobalSettings::FeetToMeters(float x)
{
    return static_cast<float>(static_cast<long double>(x) * 0.3048L);
}

float TGlobalSettings::MetersToFeet(float x)
{
    return static_cast<float>(static_cast<long double>(x) * FeetPerMetre);
}

float TGlobalSettings::FahrenheitToCelsius(float x)
{
    // Example: 212 gives (212 - 32) * 5 / 9 = 100.
    return static_cast<float>((static_cast<long double>(x) - 32.0L) * 5.0L / 9.0L);
}

float TGlobalSettings::CelsiusToFahrenheit(float x)
{
    // Example: 100 gives 100 * 1.8 + 32 = 212.
    return static_cast<float>(static_cast<long double>(x) * 1.8L + 32.0L);
}

float TGlobalSettings::DistanceFromUser(float x) const
{
    // Every value other than 1, not only 0, is taken as metres.
    return distanceUnits == 1 ? FeetToMeters(x) : x;
}

float TGlobalSettings::DistanceToUser(float x) const
{
    return distanceUnits == 1 ? MetersToFeet(x) : x;
}

double TGlobalSettings::DistanceToUserShown(float x) const
{
    return distanceUnits == 1 ? static_cast<double>(static_cast<long double>(x) * FeetPerMetre) : x;
}

std::string TGlobalSettings::DistanceUnitText() const
{
    return distanceUnits == 1 ? "ft" : "m";
}

float TGlobalSettings::TemperatureFromUser(float x) const
{
    return temperatureUnits == 1 ? FahrenheitToCelsius(x) : x;
}

float TGlobalSettings::TemperatureToUser(float x) const
{
    return temperatureUnits == 1 ? CelsiusToFahrenheit(x) : x;
}

void TGlobalSettings::LoadFromXML(const XmlElement &element)
{
    // Each key is stored as soon as it is read, so a failing key leaves the earlier ones read.
    distanceUnits = static_cast<std::uint8_t>(element.ReadInt("distanceUnits"));
    // The integer is narrowed to 8 bits, so a stored 257 becomes 1, which then selects the second
    // unit.
    temperatureUnits = static_cast<std::uint8_t>(element.ReadInt("temperatureUnits"));
    // A stored temperature outside the dialog's range is pulled to its nearest end, so 80 reads as
    // 50.
    temperature = std::clamp(element.ReadSingle("temperature"), MinTemperature, MaxTemperature);
}

void TGlobalSettings::SaveToXML(XmlElement element) const
{
    element.AddInt("distanceUnits", distanceUnits);
    element.AddInt("temperatureUnits", temperatureUnits);
    // The atomic is read once, so the saved value is a single consistent reading.
    element.AddFloat("temperature", temperature.load());
}
