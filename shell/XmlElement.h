#pragma once

#include "shell/XmlError.h"

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// One element of an XML document (settings, presets, layouts): a light handle, valid while its
// document lives. Numbers are written and read with '.' whatever the locale. Typed reads of a
// child throw XmlError when the child is missing or its text is not a value of that type.
class XmlElement
{
public:
    XmlElement() = default;
    explicit XmlElement(pugi::xml_node node) : node(node) {}

    bool IsNull() const { return node.type() != pugi::node_element; }
    explicit operator bool() const { return !IsNull(); }
    pugi::xml_node Node() const { return node; }

    std::string Name() const;
    // The element's own text ("" when it has none).
    std::string Text() const;
    void SetText(const std::string &text);

    // The first child of that name; a null element when there is none.
    XmlElement Find(const std::string &name) const;
    // The first child of that name; throws XmlError when there is none.
    XmlElement Child(const std::string &name) const;
    std::vector<XmlElement> Children() const;
    int ChildCount() const;

    XmlElement Add(const std::string &name);
    XmlElement AddText(const std::string &name, const std::string &text);
    XmlElement AddInt(const std::string &name, long long value);
    // The shortest general form with up to 15 significant digits: 25 gives "25", the single
    // precision 22.3 gives "22.2999992370605".
    XmlElement AddFloat(const std::string &name, double value);
    // "yes" or "no".
    XmlElement AddYesNo(const std::string &name, bool value);
    // -1 for true, 0 for false.
    XmlElement AddFlag(const std::string &name, bool value);
    // Appends a deep copy of `source` (from any document) as the last child.
    XmlElement AddCopy(const XmlElement &source);
    void Remove(const XmlElement &child);
    void RemoveChildren();

    // The element's own text as a value; throws XmlError when it is not one.
    int AsInt() const;
    double AsFloat() const;
    // A finite decimal number that fits single precision (rounded to the nearest float).
    float AsSingle() const;

    std::string ReadText(const std::string &name) const;
    // A name (of a device, object, system, preset, file): the child's text, which must hold no
    // control character.
    std::string ReadName(const std::string &name) const;
    int ReadInt(const std::string &name) const;
    long long ReadInt64(const std::string &name) const;
    // A finite decimal number.
    double ReadFloat(const std::string &name) const;
    // A finite decimal number that fits single precision (rounded to it).
    float ReadSingle(const std::string &name) const;
    // True only for the text "yes".
    bool ReadYesNo(const std::string &name) const;
    // An integer; true when it is not 0.
    bool ReadFlag(const std::string &name) const;

    bool HasAttribute(const std::string &name) const;
    std::string Attribute(const std::string &name) const;
    void SetAttribute(const std::string &name, const std::string &value);

    // Whether a text holds a control character (U+0000 to U+001F, U+007F). Names never do: a
    // document cannot keep most of them, and they would break the lines of the text files.
    static bool HasControlCharacter(std::string_view text);

    static std::string FormatFloat(double value);
    // Decimal integer with an optional sign, surrounding blanks allowed; nothing when the text is
    // not one or does not fit.
    static std::optional<long long> ParseInteger(std::string_view text);
    static std::optional<double> ParseFloat(std::string_view text);

private:
    pugi::xml_node node;
};
