#include "shell/XmlFragment.h"

#include <algorithm>

XmlFragment::XmlFragment()
{
    held.CreateRoot("kept");
}

void XmlFragment::Keep(const XmlElement &element, std::initializer_list<std::string_view> skip)
{
    XmlElement root = held.CreateRoot("kept");
    for (const XmlElement &child : element.Children())
    {
        const std::string name = child.Name();
        if (std::find(skip.begin(), skip.end(), name) == skip.end())
            root.AddCopy(child);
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
