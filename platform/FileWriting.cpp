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
