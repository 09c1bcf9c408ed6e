#pragma once

#include <string>

// The text without blanks, tabs and carriage returns at either end.
inline std::string TrimText(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
