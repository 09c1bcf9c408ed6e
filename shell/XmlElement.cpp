/*
 * Wraps a pugixml node handle. Reads go through Child, which throws XmlError when a named child
 * element is absent, whereas Find returns a null element instead. Values are kept as element text:
 * numbers through FormatFloat or std::to_string, yes/no texts, and flags written as -1 or 0.
 * ParseInteger and ParseFloat trim blanks and accept a leading '+'. Their errors quote the text
 * and name the element.
 */
#include "shell/XmlElement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{

std::string_view Trimmed(std::string_view text)
{
    // Only space, tab, carriage return and line feed count as blanks.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string XmlElement::Name() const
{
    return node.name();
}

std::string XmlElement::Text() const
{
    return node.child_value();
}

void XmlElement::SetText(const std::string &text)
{
    // The first text or CDATA child is replaced, and element children are kept. When there is
    // none, a new text node is put first.
    pugi::xml_node value = node.first_child();
    while (value && value.type() != pugi::node_pcdata && value.type() != pugi::node_cdata)
        value = value.next_sibling();
    if (!value)
        value = node.prepend_child(pugi::node_pcdata);
    value.set_value(text.c_str());
}

XmlElement XmlElement::Find(const std::string &name) const
{
    return XmlElement(node.child(name.c_str()));
}

XmlElement XmlElement::Child(const std::string &name) const
{
    XmlElement child = Find(name);
    if (child.IsNull())
        throw XmlError("missing element \"" + name + "\" in \"" + Name() + "\"");
    return child;
}

std::vector<XmlElement> XmlElement::Children() const
{
    std::vector<XmlElement> children;
    // children() also yields text and comment nodes, so only elements are taken.
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            children.emplace_back(child);
    return children;
}

int XmlElement::ChildCount() const
{
    int count = 0;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            ++count;
    return count;
}

XmlElement XmlElement::Add(const std::string &name)
{
    return XmlElement(node.append_child(name.c_str()));
}

XmlElement XmlElement::AddText(const std::string &name, const std::string &text)
{
    XmlElement child = Add(name);
    child.node.text().set(text.c_str());
    return child;
}

XmlElement XmlElement::AddInt(const std::string &name, long long value)
{
    return AddText(name, std::to_string(value));
}

XmlElement XmlElement::AddFloat(const std::string &name, double value)
{
    return AddText(name, FormatFloat(value));
}

XmlElement XmlElement::AddYesNo(const std::string &name, bool value)
{
    return AddText(name, value ? "yes" : "no");
}

XmlElement XmlElement::AddFlag(const std::string &name, bool value)
{
    // True is written as -1. ReadFlag reads any nonzero integer as true.
    return AddInt(name, value ? -1 : 0);
}

XmlElement XmlElement::AddCopy(const XmlElement &source)
{
    return XmlElement(node.append_copy(source.node));
}

void XmlElement::Remove(const XmlElement &child)
{
    node.remove_child(child.node);
}

void XmlElement::RemoveChildren()
{
    // This removes every child node, text included; attributes stay.
    while (pugi::xml_node child = node.first_child())
        node.remove_child(child);
}

std::string XmlElement::ReadText(const std::string &name) const
{
    return Child(name).Text();
}

std::string XmlElement::ReadName(const std::string &name) const
{
    std::string text = ReadText(name);
    // A name may hold no C0 control character or DEL, for example no tab or line feed.
    if (HasControlCharacter(text))
        throw XmlError("\"" + name + "\" in \"" + Name() + "\" holds a control character");
    return text;
}

bool XmlElement::HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

int XmlElement::AsInt() const
{
    const std::string text = Text();
    const auto value = ParseInteger(text);
    // For example, "3000000000" parses as a long long but exceeds int, so it throws.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw XmlError("\"" + text + "\" in \"" + Name() + "\" is not an integer");
    return static_cast<int>(*value);
}

double XmlElement::AsFloat() const
{
    const std::string text = Text();
    if (const auto value = ParseFloat(text))
        return *value;
    throw XmlError("\"" + text + "\" in \"" + Name() + "\" is not a number");
}

long long XmlElement::ReadInt64(const std::string &name) const
{
    const std::string text = ReadText(name);
    if (const auto value = ParseInteger(text))
        return *value;
    // Unlike AsInt, the error here names the child `name`.
    throw XmlError("\"" + text + "\" in \"" + name + "\" is not an integer");
}

int XmlElement::ReadInt(const std::string &name) const
{
    return Child(name).AsInt();
}

double XmlElement::ReadFloat(const std::string &name) const
{
    return Child(name).AsFloat();
}

float XmlElement::AsSingle() const
{
    const double value = AsFloat();
    // Up to half a unit beyond the largest float still rounds to it (15 digits of the largest
    // float read back that way); farther out there is no single-precision value.
    constexpr double largest = std::numeric_limits<float>::max();
    // Floats near the top of their range lie 2^104 apart, so 2^103 is half that step. Values
    // between the largest float and this limit clamp to the largest float, and values at or beyond
    // it throw.
    const double limit = largest + std::ldexp(1.0, 103);
    if (std::fabs(value) >= limit)
        throw XmlError("\"" + Name() + "\" is out of range");
    return static_cast<float>(std::clamp(value, -largest, largest));
}

float XmlElement::ReadSingle(const std::string &name) const
{
    return Child(name).AsSingle();
}

bool XmlElement::ReadYesNo(const std::string &name) const
{
    // Any text other than exactly "yes", "Yes" included, reads as false.
    return ReadText(name) == "yes";
}

bool XmlElement::ReadFlag(const std::string &name) const
{
    // Any 64-bit integer is accepted, and a text that is not an integer throws.
    return ReadInt64(name) != 0;
}

bool XmlElement::HasAttribute(const std::string &name) const
{
    return !node.attribute(name.c_str()).empty();
}

std::string XmlElement::Attribute(const std::string &name) const
{
    // An absent attribute reads as empty text.
    return node.attribute(name.c_str()).value();
}

void XmlElement::SetAttribute(const std::string &name, const std::string &value)
{
    pugi::xml_attribute attribute = node.attribute(name.c_str());
    if (!attribute)
        attribute = node.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
}

std::string XmlElement::FormatFloat(double value)
{
    char buffer[64];
    // The general format with 15 significant digits writes, for example, 0.1 as "0.1" and 1e20 as
    // "1e+20".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::optional<long long> XmlElement::ParseInteger(std::string_view text)
{
    text = Trimmed(text);
    // from_chars does not accept '+', so it is removed here, but not before a '-'. This way "+42"
    // reads as 42 while "+-5" fails.
    if (!text.empty() && text.front() == '+' && text.substr(1, 1) != "-")
        text.remove_prefix(1);
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The whole trimmed text must parse. "12abc" fails, and so does an out-of-range value, through
    // its error code.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> XmlElement::ParseFloat(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+' && text.substr(1, 1) != "-")
        text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars accepts "inf" and "nan", so isfinite is needed to reject them.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}
