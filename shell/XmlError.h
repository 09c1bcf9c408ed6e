#pragma once

#include <stdexcept>

// A settings, preset or layout document lacks an element or holds a value that cannot be read.
class XmlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
