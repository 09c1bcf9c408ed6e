#include "platform/FileWriting.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace
{

[[noreturn]] void Fail(const std::string &what, const std::filesystem::path &file, int error)
{
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(error));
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

void FileWriting::WriteWholeFile(const std::filesystem::path &file, std::string_view bytes)
{
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        Fail("cannot create", file, errno);
    const auto failClosing = [&](const char *what)
    {
        const int error = errno;
        close(descriptor);
        Fail(what, file, error);
    };
    std::size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            failClosing("cannot write");
        }
        written += static_cast<std::size_t>(n);
    }
    if (fsync(descriptor) != 0)
        failClosing("cannot flush");
    if (close(descriptor) != 0)
        Fail("cannot close", file, errno);
}

void FileWriting::ReplaceFile(const std::filesystem::path &target, const std::filesystem::path &temporary,
                              std::string_view bytes)
{
    try
    {
        WriteWholeFile(temporary, bytes);
    }
    catch (const std::runtime_error &)
    {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Fail("cannot replace", target, error);
    }
    SyncFolder(target.parent_path());
}

std::filesystem::path FileWriting::TemporaryBeside(const std::filesystem::path &target)
{
    std::filesystem::path temporary = target;
    temporary += ".$$$";
    return temporary;
}

namespace
{

// Copies `file` to `kept`, which must not exist yet; false with errno EEXIST when it does.
bool CopyToNew(const std::filesystem::path &file, const std::filesystem::path &kept)
{
    const int source = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        Fail("cannot read", file, errno);
    const int target = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (target < 0)
    {
        const int error = errno;
        close(source);
        if (error == EEXIST)
            return false;
        Fail("cannot create", kept, error);
    }
    char buffer[1 << 16];
    for (;;)
    {
        const ssize_t n = read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        ssize_t written = 0;
        while (n > 0 && written < n)
        {
            const ssize_t w = write(target, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            written += w;
        }
        if (n < 0 || written < n)
        {
            const int error = n < 0 ? errno : (errno != 0 ? errno : ENOSPC);
            close(source);
            close(target);
            Fail("cannot copy to", kept, error);
        }
        if (n == 0)
            break;
    }
    close(source);
    if (fsync(target) != 0 || close(target) != 0)
        Fail("cannot flush", kept, errno);
    return true;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::filesystem::path FileWriting::KeepAside(const std::filesystem::path &file)
{
    const std::string base = file.string() + ".unreadable";
    for (int n = 0; n < 100000; ++n)
    {
        const std::filesystem::path kept = n == 0 ? base : base + "." + std::to_string(n);
        // link() and O_EXCL refuse an existing name instead of replacing it.
        if (link(file.c_str(), kept.c_str()) != 0)
        {
            const int error = errno;
            if (error == EEXIST)
                continue;
            const bool noLinks =
                error == EPERM || error == EXDEV || error == ENOTSUP || error == EMLINK || error == ENOSYS;
            if (!noLinks)
                Fail("cannot keep", file, error);
            if (!CopyToNew(file, kept))
                continue;
        }
        SyncFolder(file.parent_path());
        return kept;
    }
    Fail("cannot keep", file, EEXIST);
}

void FileWriting::RemoveStaleTemporaries(const std::filesystem::path &folder,
                                         const std::vector<std::string> &suffixes)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (!EndsWith(name, ".$$$") ||
            entry->symlink_status(kind).type() != std::filesystem::file_type::regular)
            continue;
        const std::string saved = name.substr(0, name.size() - 4);
        for (const std::string &suffix : suffixes)
            if (EndsWith(saved, suffix) &&
                (suffix.front() == '.' ? saved.size() > suffix.size() : saved == suffix))
            {
                std::error_code ignored;
                std::filesystem::remove(entry->path(), ignored);
                break;
            }
    }
}
