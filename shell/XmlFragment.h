#pragma once

#include "shell/XmlDocument.h"

#include <string>
#include <vector>

// Copies of some child elements, kept apart from their document: an owner that does not read a
// part of its element keeps it here and writes it back unchanged.
class XmlFragment
{
public:
    XmlFragment();

    // Keeps copies of the children of `element` (replacing what was kept), leaving out those whose
    // name is in `skip`.
    void Keep(const XmlElement &element, const std::vector<std::string> &skip = {});
    // Keeps copies of the named children, in the order of `names` (replacing what was kept);
    // throws XmlError when one of them is missing, keeping nothing then.
    void KeepNamed(const XmlElement &element, const std::vector<std::string> &names);
    // Appends copies of the kept children to `element`.
    void WriteInto(XmlElement element) const;
    bool IsEmpty() const;

private:
    XmlDocument held;
};
