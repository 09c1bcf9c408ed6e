#include "shell/XmlDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace
{

constexpr unsigned ParseOptions = pugi::parse_default;

void Fail(const std::string &what, const std::filesystem::path &file)
{
    throw XmlError(what + " " + file.string() + ": " + std::strerror(errno));
}

void SyncFolder(const std::filesystem::path &folder)
{
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
    {
        fsync(descriptor);
        close(descriptor);
    }
}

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
    const std::string text = ToText();
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        Fail("cannot create", file);
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int error = errno;
            close(descriptor);
            errno = error;
            Fail("cannot write", file);
        }
        written += static_cast<std::size_t>(n);
    }
    if (fsync(descriptor) != 0)
    {
        const int error = errno;
        close(descriptor);
        errno = error;
        Fail("cannot flush", file);
    }
    if (close(descriptor) != 0)
        Fail("cannot close", file);
}

void XmlDocument::SaveFileReplacing(const std::filesystem::path &target,
                                    const std::filesystem::path &temporary) const
{
    SaveFile(temporary);
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        Fail("cannot replace", target);
    SyncFolder(target.parent_path());
}
