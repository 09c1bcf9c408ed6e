#pragma once

#include "shell/XmlElement.h"

#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

// The kinds of XML file the program reads, each with its own size limit.
enum class XmlFormat
{
    Settings,         // settings.xml
    Presets,          // a preset file under presets/ (window layouts included)
    LoudspeakerSetup, // a .vls setup
};

// An XML document of the program (settings, presets, window layouts), UTF-8 with a declaration
// when written.
class XmlDocument
{
public:
    // The largest file of a format that is read; a larger one is refused unparsed.
    static std::uintmax_t MaxFileSize(XmlFormat format);
    // The most markup a file of a format may hold: one element or attribute for every 64 bytes of
    // its size limit. The parser spends some 40 to 70 bytes on each, so a file of little but
    // markup would otherwise take many times its size in memory.
    static std::uintmax_t MaxMarkup(XmlFormat format) { return MaxFileSize(format) / 64; }
    // The markup of a text, counted in one pass before it is parsed: every '<', and every '='
    // inside a tag outside its quoted values (one per attribute). Comments, CDATA sections and
    // processing instructions are passed over whole, so that no quote in them hides a tag's
    // attributes.
    static std::uintmax_t MarkupCount(std::string_view text);

    XmlDocument() = default;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Loads a file or a text; false, leaving an empty document, when it cannot be read or is not
    // well-formed XML with a root element. A file must be a regular file within its format's
    // size limit, which is checked before anything is read, and within its markup limit, which is
    // checked before parsing.
    bool LoadFile(const std::filesystem::path &file, XmlFormat format);
    bool LoadText(std::string_view text);
    // Loads `file`; when that fails, the document becomes an empty root named `rootName`
    // ("<settings/>", "<presets/>").
    void LoadFileOrEmpty(const std::filesystem::path &file, XmlFormat format, const std::string &rootName);

    // The root element; null in an empty document.
    XmlElement Root() const;
    // Empties the document and gives it a new root.
    XmlElement CreateRoot(const std::string &name);

    // The document as text. Characters that XML 1.0 cannot hold (the control characters other
    // than tab, line feed and carriage return) are left out, so that every written file can be
    // read by other tools.
    std::string ToText() const;
    // Writes the document to `file`, flushed to the disk; throws XmlError when it cannot.
    void SaveFile(const std::filesystem::path &file) const;
    // Writes the document completely to `temporary`, then renames it over `target` in one step;
    // when anything fails before the rename, `target` stays as it was. Throws XmlError.
    void SaveFileReplacing(const std::filesystem::path &target, const std::filesystem::path &temporary) const;

private:
    bool Loaded(const pugi::xml_parse_result &result);

    pugi::xml_document document;
};
