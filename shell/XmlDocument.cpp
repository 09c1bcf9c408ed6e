#include "shell/XmlDocument.h"

#include "platform/FileWriting.h"

#include <sstream>

namespace
{

constexpr unsigned ParseOptions = pugi::parse_default;

} // namespace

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

bool XmlDocument::LoadFile(const std::filesystem::path &file)
{
    return Loaded(document.load_file(file.c_str(), ParseOptions));
}

bool XmlDocument::LoadText(std::string_view text)
{
    return Loaded(document.load_buffer(text.data(), text.size(), ParseOptions));
}

void XmlDocument::LoadFileOrEmpty(const std::filesystem::path &file, const std::string &rootName)
{
    if (!LoadFile(file))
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
    return text.str();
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
