/*
 * Keeps copies of child elements in a private document under a root named "kept", to be written
 * back into another element later. Keep and KeepNamed each start a fresh root, and WriteInto
 * appends the kept children in the order they were stored.
 */
#include "shell/XmlFragment.h"

#include <algorithm>

XmlFragment::XmlFragment()
{
    held.CreateRoot("kept");
}

void XmlFragment::Keep(const XmlElement &element, const std::vector<std::string> &skip)
{
    XmlElement root = held.CreateRoot("kept");
    for (const XmlElement &child : element.Children())
    {
        const std::string name = child.Name();
        if (std::find(skip.begin(), skip.end(), name) == skip.end())
            root.AddCopy(child);
    }
}

void XmlFragment::KeepNamed(const XmlElement &element, const std::vector<std::string> &names)
{
    XmlElement root = held.CreateRoot("kept");
    try
    {
        for (const std::string &name : names)
            root.AddCopy(element.Child(name));
    }
    catch (const XmlError &)
    {
        // A fresh root here means a KeepNamed that fails part way keeps nothing, not the names
        // found before the missing one.
        held.CreateRoot("kept");
        throw;
    }
}

void XmlFragment::WriteInto(XmlElement element) const
{
    for (const XmlElement &child : held.Root().Children())
        element.AddCopy(child);
}

bool XmlFragment::IsEmpty() const
{
    return held.Root().ChildCount() == 0;
}
