/*
 * Parses key=value text into a SimBehaviour: each pair is trimmed, matched by key and parsed by a
 * typed helper with its own range, and each failure adds a message to errors without stopping the
 * rest. The helpers leave their output alone on failure, so a bad value keeps the previous
 * setting. Serial and device count are collected during the loop and applied together afterwards,
 * so their order in the text does not matter.
 */
#include "devlink/SimBehaviour.h"

#include "devlink/TrimText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace
{

// Decimal, or hexadecimal after 0x.
bool ParseNumber(const std::string &text, int min, int max, int &out)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    int base = 10;
    // "0x" alone is not taken as a prefix; it then fails because from_chars stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        begin += 2;
        base = 16;
    }
    long long value = 0;
    const auto result = std::from_chars(begin, end, value, base);
    // Parsing into long long and checking the range before the cast keeps a text such as
    // "99999999999" from wrapping. A plus sign, blanks or trailing text fail because the whole
    // range must be consumed, and "-1" fails on a min of 0.
    if (result.ec != std::errc() || result.ptr != end || begin == end || value < min || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Milliseconds as a number, or decimal with up to three decimals (whole microseconds).
bool ParseMilliseconds(const std::string &text, int min, int max, double &out)
{
    const auto point = text.find('.');
    int whole = 0;
    if (point == std::string::npos)
    {
        if (!ParseNumber(text, min, max, whole))
            return false;
        out = whole;
        return true;
    }
    const std::string decimals = text.substr(point + 1);
    // Only digits and points are allowed here, so the fractional form takes no hex and no sign.
    if (text.find_first_not_of("0123456789.") != std::string::npos || decimals.empty() ||
        decimals.size() > 3 || decimals.find('.') != std::string::npos ||
        !ParseNumber(text.substr(0, point), min, max, whole))
        return false;
    // The decimals are padded to three digits: "12.8" gives "800", 800 µs, and 12.8 ms.
    const int micros = std::stoi(decimals + std::string(3 - decimals.size(), '0'));
    // The whole part already passed the range check, so only a fraction above max remains to
    // refuse: with max 60000, "60000.001" fails.
    if (whole == max && micros > 0)
        return false;
    out = whole + micros / 1000.0;
    return true;
}

bool ParseFlag(const std::string &text, bool &out)
{
    if (text == "1" || text == "true" || text == "yes" || text == "on")
        out = true;
    else if (text == "0" || text == "false" || text == "no" || text == "off")
        out = false;
    else
        return false;
    return true;
}

// One day in milliseconds, 86,400,000.
constexpr int MaxMs = 24 * 3600 * 1000;
// The serial number buffer of the driver holds 63 characters and a terminator.
constexpr std::size_t MaxSerialLength = 63;

} // namespace

bool SimBehaviour::Apply(const std::string &text, std::string &errors)
{
    errors.clear();
    std::optional<std::string> serial;
    std::optional<int> devices;
    std::size_t start = 0;
    // The <= also visits the piece after a trailing comma; empty text runs once and skips its
    // empty piece.
    while (start <= text.size())
    {
        auto comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string pair = TrimText(text.substr(start, comma - start));
        start = comma + 1;
        if (pair.empty())
            continue;
        const auto equals = pair.find('=');
        const std::string key = TrimText(pair.substr(0, equals));
        // A key without "=" gets an empty value, which every parser here rejects, so it is
        // reported as a bad value.
        const std::string value = equals == std::string::npos ? std::string() : TrimText(pair.substr(equals + 1));
        bool ok = true;
        int number = 0;
        if (key == "version")
            ok = ParseNumber(value, 0, 255, version);
        else if (key == "serial")
        {
            ok = !value.empty() && value.size() <= MaxSerialLength;
            if (ok)
                serial = value;
        }
        else if (key == "devices")
        {
            ok = ParseNumber(value, 0, 16, number);
            if (ok)
                devices = number;
        }
        else if (key == "openfail")
            ok = ParseFlag(value, openFails);
        else if (key == "frames")
            ok = ParseMilliseconds(value, 1, 60000, frameIntervalMs);
        else if (key == "animate")
            ok = ParseFlag(value, animatedStatus);
        else if (key == "silent")
            ok = ParseFlag(value, silent);
        else if (key == "wrongid")
            ok = ParseFlag(value, wrongIdentification);
        else if (key == "echo")
        {
            if (value == "ok")
                echo = Echo::Correct;
            else if (value == "wrong")
                echo = Echo::Wrong;
            else if (value == "none")
                echo = Echo::None;
            else
                ok = false;
        }
        else if (key == "stopframes")
            ok = ParseNumber(value, 0, MaxMs, stopFramesAfterMs);
        else if (key == "shift")
            ok = ParseNumber(value, 0, 7, shiftBytes);
        else if (key == "nosync")
            ok = ParseNumber(value, 0, 1000000, framesWithoutSync);
        else if (key == "unplug")
            ok = ParseNumber(value, 0, MaxMs, unplugAfterMs);
        else if (key == "replug")
            ok = ParseNumber(value, 0, MaxMs, replugAfterMs);
        else if (key == "fwwrong")
            ok = ParseNumber(value, 0, 1000, firmwareWrongReplies);
        else if (key == "fwnoreply")
            ok = ParseFlag(value, firmwareNoReply);
        else if (key == "fwlate")
            ok = ParseNumber(value, 0, 60000, firmwareReplyDelayMs);
        else
        {
            errors += (errors.empty() ? "" : "; ") + std::string("unknown key \"") + key + "\"";
            // Skips the bad-value message, so an unknown key is reported once.
            continue;
        }
        if (!ok)
            errors +=
                (errors.empty() ? "" : "; ") + std::string("bad value for ") + key + ": \"" + value + "\"";
    }
    if (serial || devices)
    {
        // The first unit has the given serial number, the others the same with "-2", "-3"...
        const std::string first = serial            ? *serial
                                  : serials.empty() ? std::string("VT418SIM")
                                                    : serials.front();
        // Without a devices key the current count is kept, but at least one; serial=ABC,devices=3
        // gives ABC, ABC-2, ABC-3, and devices=0 leaves no unit.
        const int count = devices ? *devices : std::max<int>(1, static_cast<int>(serials.size()));
        serials.clear();
        for (int i = 1; i <= count; ++i)
            serials.push_back(i == 1 ? first : first + "-" + std::to_string(i));
    }
    return errors.empty();
}
