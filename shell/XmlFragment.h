#pragma once

#include "shell/XmlDocument.h"

#include <initializer_list>
#include <string_view>

// Copies of some child elements, kept apart from their document: an owner that does not read a
// part of its element keeps it here and writes it back unchanged.
class XmlFragment
{
public:
    XmlFragment();

    // Keeps copies of the children of `element` (replacing what was kept), leaving out those whose
    // name is in `skip`.
    void Keep(const XmlElement &element, std::initializer_list<std::string_view> skip = {});
    // Appends copies of the kept children to `element`.
    void WriteInto(XmlElement element) const;
    bool IsEmpty() const;

private:
    XmlDocument held;
};
