#include "shell/XmlDocument.h"

#include "platform/FileReading.h"
#include "platform/FileWriting.h"

#include <algorithm>
#include <sstream>

namespace
{

constexpr unsigned ParseOptions = pugi::parse_default;

// A settings file of every owner is some ten kilobytes and a largest loudspeaker setup inside it
// about one megabyte. The rest is room for the largest playlist a playlist file may hold (1,000
// items of three texts up to 4,096 bytes), even when every character is one the writer spells
// out in five ("&amp;"): about 62 MB.
constexpr std::uintmax_t SettingsLimit = std::uintmax_t{64} << 20;

bool ForbiddenInXml(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The writer's text without the characters XML 1.0 forbids: raw ones (only a copied CDATA section
// can hold them) and the references "&#01;" to "&#31;" that the writer makes of them in text and
// attributes. A '&' of the content itself is always written as "&amp;", so such a reference is
// never the content's own.
std::string WithoutForbiddenCharacters(const std::string &text)
{
    std::string clean;
    clean.reserve(text.size());
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (ForbiddenInXml(c))
            continue;
        if (c == '&' && i + 4 < text.size() && text[i + 1] == '#' && digit(i + 2) && digit(i + 3) &&
            text[i + 4] == ';')
        {
            const int value = (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            if (value < 0x20 && ForbiddenInXml(static_cast<unsigned char>(value)))
            {
                i += 4;
                continue;
            }
        }
        clean += text[i];
    }
    return clean;
}

} // namespace

std::uintmax_t XmlDocument::MaxFileSize(XmlFormat format)
{
    switch (format)
    {
    case XmlFormat::Settings:
        return SettingsLimit;
    case XmlFormat::Presets:
        return std::uintmax_t{16} << 20;
    case XmlFormat::LoudspeakerSetup:
        return std::uintmax_t{8} << 20;
    }
    return 0;
}

// A parse that failed or found no root element leaves an empty document.
bool XmlDocument::Loaded(const pugi::xml_parse_result &result)
{
    if (!result || !document.document_element())
    {
        document.reset();
        return false;
    }
    return true;
}

bool XmlDocument::LoadFile(const std::filesystem::path &file, XmlFormat format)
{
    document.reset();
    std::string text;
    return FileReading::ReadRegularFile(file, MaxFileSize(format), text) &&
           MarkupCount(text) <= MaxMarkup(format) && LoadText(text);
}

std::uintmax_t XmlDocument::MarkupCount(std::string_view text)
{
    std::uintmax_t count = 0;
    std::size_t i = 0;
    // Passes over a section to the end of its closing delimiter (to the end of the text when it
    // has none), counting its '<'.
    const auto skipTo = [&](std::string_view close)
    {
        const std::size_t end = text.find(close, i);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end + close.size();
        count +=
            static_cast<std::uintmax_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                   text.begin() + static_cast<std::ptrdiff_t>(stop), '<'));
        i = stop;
    };
    bool inTag = false;
    char quote = 0; // the quote of the attribute value being passed, inside a tag
    while (i < text.size())
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else if (c == '<')
                ++count;
        }
        else if (inTag)
        {
            if (c == '>')
                inTag = false;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '=' || c == '<')
                ++count;
        }
        else if (c == '<')
        {
            const std::string_view rest = text.substr(i);
            if (rest.starts_with("<!--"))
                skipTo("-->");
            else if (rest.starts_with("<![CDATA["))
                skipTo("]]>");
            else if (rest.starts_with("<?"))
                skipTo("?>");
            else
            {
                ++count;
                inTag = true;
                ++i;
            }
            continue;
        }
        ++i;
    }
    return count;
}

bool XmlDocument::LoadText(std::string_view text)
{
    return Loaded(document.load_buffer(text.data(), text.size(), ParseOptions));
}

void XmlDocument::LoadFileOrEmpty(const std::filesystem::path &file, XmlFormat format,
                                  const std::string &rootName)
{
    if (!LoadFile(file, format))
        CreateRoot(rootName);
}

XmlElement XmlDocument::Root() const
{
    return XmlElement(document.document_element());
}

XmlElement XmlDocument::CreateRoot(const std::string &name)
{
    document.reset();
    return XmlElement(document.append_child(name.c_str()));
}

std::string XmlDocument::ToText() const
{
    std::ostringstream text;
    const bool declared = document.first_child().type() == pugi::node_declaration;
    if (!declared)
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    document.save(text, "  ", pugi::format_indent | (declared ? 0u : pugi::format_no_declaration),
                  pugi::encoding_utf8);
    return WithoutForbiddenCharacters(text.str());
}

void XmlDocument::SaveFile(const std::filesystem::path &file) const
{
    try
    {
        FileWriting::WriteWholeFile(file, ToText());
    }
    catch (const std::runtime_error &error)
    {
        throw XmlError(error.what());
    }
}

void XmlDocument::SaveFileReplacing(const std::filesystem::path &target,
                                    const std::filesystem::path &temporary) const
{
    try
    {
        FileWriting::ReplaceFile(target, temporary, ToText());
    }
    catch (const std::runtime_error &error)
    {
        throw XmlError(error.what());
    }
}
