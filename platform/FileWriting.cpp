#include "platform/FileWriting.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Other names tried beside a target when its temporary name is taken by something not ours.
constexpr int AlternativeNames = 100;

[[noreturn]] void Fail(const std::string &what, const std::filesystem::path &file, int error)
{
    const std::string reason = std::strerror(error);
    throw FileWriting::Error(what + " " + file.string() + ": " + reason, reason);
}

[[noreturn]] void Refuse(const std::filesystem::path &file, const std::string &reason,
                         const std::string &what = "cannot write")
{
    throw FileWriting::Error(what + " " + file.string() + ": " + reason, reason);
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

// A regular file of this user, not a link: what a save of the program leaves when it is cut off.
bool OwnRegularFile(const std::filesystem::path &file)
{
    struct stat status
    {
    };
    return lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

bool WriteAll(int descriptor, const char *bytes, std::size_t count)
{
    while (count > 0)
    {
        const ssize_t n = write(descriptor, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void FileWriting::CheckTarget(const std::filesystem::path &target)
{
    struct stat status
    {
    };
    if (lstat(target.c_str(), &status) != 0)
    {
        if (errno == ENOENT)
            return;
        Fail("cannot write", target, errno);
    }
    if (S_ISREG(status.st_mode))
        return;
    if (S_ISLNK(status.st_mode))
        Refuse(target, "it is a link, and a save never writes through a link");
    if (S_ISDIR(status.st_mode))
        Refuse(target, "a folder stands in its place");
    if (S_ISFIFO(status.st_mode))
        Refuse(target, "a FIFO stands in its place");
    Refuse(target, "it is not a regular file");
}

FileWriting::Replacement::~Replacement()
{
    Discard();
}

void FileWriting::Replacement::Begin(const std::filesystem::path &target, const std::filesystem::path &temporary,
                                     mode_t mode)
{
    Discard();
    CheckTarget(target);
    for (int n = 0; n <= AlternativeNames; ++n)
    {
        const std::filesystem::path name =
            n == 0 ? temporary : std::filesystem::path(temporary.string() + "." + std::to_string(n));
        // O_EXCL makes a new file or fails: a link, FIFO or folder of that name is never opened.
        // A regular file of ours there is a save that was cut off; it is removed and the name
        // taken once more.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const int opened = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (opened >= 0)
            {
                descriptor = opened;
                written = 0;
                targetPath = target;
                temporaryPath = name;
                return;
            }
            if (errno != EEXIST)
                Fail("cannot write", target, errno);
            if (attempt > 0 || !OwnRegularFile(name) || unlink(name.c_str()) != 0)
                break;
        }
    }
    Refuse(target, "no free name for its temporary file beside it");
}

void FileWriting::Replacement::Write(const void *bytes, std::size_t count)
{
    if (descriptor < 0)
        Refuse(targetPath, "the file is not open");
    if (!WriteAll(descriptor, static_cast<const char *>(bytes), count))
    {
        const int error = errno;
        Discard();
        Fail("cannot write", targetPath, error);
    }
    written += count;
}

void FileWriting::Replacement::Commit()
{
    if (descriptor < 0)
        Refuse(targetPath, "the file is not open");
    const auto failDiscarding = [this](const char *what, const std::filesystem::path &file, int error)
    {
        Discard();
        Fail(what, file, error);
    };
    if (fsync(descriptor) != 0)
        failDiscarding("cannot write", targetPath, errno);
    const int closing = close(descriptor);
    descriptor = -1;
    if (closing != 0)
        failDiscarding("cannot write", targetPath, errno);
    try
    {
        // Once more, just before: rename() would put the file in place of a link or FIFO as well
        // (never writing through it), but such a target is refused, not replaced.
        CheckTarget(targetPath);
    }
    catch (const Error &)
    {
        Discard();
        throw;
    }
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
        failDiscarding("cannot write", targetPath, errno);
    temporaryPath.clear();
    SyncFolder(targetPath.parent_path());
}

void FileWriting::Replacement::Discard()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    // The name was made by Begin; unlink() removes only that name, never what a link points to.
    if (!temporaryPath.empty())
        unlink(temporaryPath.c_str());
    temporaryPath.clear();
    written = 0;
}

void FileWriting::WriteWholeFile(const std::filesystem::path &file, std::string_view bytes)
{
    ReplaceFile(file, TemporaryBeside(file), bytes);
}

void FileWriting::ReplaceFile(const std::filesystem::path &target, const std::filesystem::path &temporary,
                              std::string_view bytes)
{
    Replacement file;
    file.Begin(target, temporary);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

namespace
{

// Opens `file` with `flags`, never through a link and without blocking, and refuses anything but a
// regular file. Throws Error, saying `what` could not be done to it.
int OpenRegular(const std::filesystem::path &file, int flags, mode_t mode, const std::string &what)
{
    const int descriptor = open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (descriptor < 0)
    {
        const int error = errno;
        if (error == ELOOP)
            Refuse(file, "it is a link, which is never followed", what);
        Fail(what, file, error);
    }
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        Refuse(file, "it is not a regular file", what);
    }
    return descriptor;
}

} // namespace

int FileWriting::OpenLockFile(const std::filesystem::path &file)
{
    return OpenRegular(file, O_RDWR | O_CREAT, 0600, "cannot open");
}

void FileWriting::AppendToFile(const std::filesystem::path &file, std::uintmax_t expectedSize, std::string_view bytes)
{
    const int descriptor = OpenRegular(file, O_WRONLY | O_APPEND, 0, "cannot write");
    struct stat status
    {
    };
    const auto fail = [&](const std::string &reason)
    {
        close(descriptor);
        Refuse(file, reason);
    };
    if (fstat(descriptor, &status) != 0 || static_cast<std::uintmax_t>(status.st_size) != expectedSize)
        fail("the file changed while it was read");
    if (!WriteAll(descriptor, bytes.data(), bytes.size()) || fsync(descriptor) != 0)
        fail(std::strerror(errno));
    if (close(descriptor) != 0)
        Fail("cannot write", file, errno);
}

std::filesystem::path FileWriting::TemporaryBeside(const std::filesystem::path &target)
{
    std::filesystem::path temporary = target;
    temporary += ".$$$";
    return temporary;
}

namespace
{

// Copies the regular file `file` to `kept`, which must not exist yet; false when it does. A copy
// that fails is removed.
bool CopyToNew(const std::filesystem::path &file, const std::filesystem::path &kept)
{
    const int source = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0)
        Fail("cannot read", file, errno);
    struct stat status
    {
    };
    if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(source);
        Refuse(file, "it is not a regular file");
    }
    const int target = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (target < 0)
    {
        const int error = errno;
        close(source);
        if (error == EEXIST)
            return false;
        Fail("cannot create", kept, error);
    }
    const auto fail = [&](const char *what, int error)
    {
        close(source);
        close(target);
        unlink(kept.c_str());
        Fail(what, kept, error);
    };
    char buffer[1 << 16];
    for (;;)
    {
        const ssize_t n = read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot copy to", errno);
        if (n == 0)
            break;
        if (!WriteAll(target, buffer, static_cast<std::size_t>(n)))
            fail("cannot copy to", errno);
    }
    close(source);
    if (fsync(target) != 0)
        fail("cannot flush", errno);
    if (close(target) != 0)
    {
        const int error = errno;
        unlink(kept.c_str());
        Fail("cannot flush", kept, error);
    }
    return true;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The name a temporary file "<saved>.$$$" or "<saved>.$$$.<number>" stands for; empty for any
// other name.
std::string SavedNameOf(const std::string &name)
{
    std::string stem = name;
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot + 1 < stem.size() &&
        stem.find_first_not_of("0123456789", dot + 1) == std::string::npos)
        stem.erase(dot);
    return EndsWith(stem, ".$$$") ? stem.substr(0, stem.size() - 4) : std::string();
}

} // namespace

std::filesystem::path FileWriting::KeepAside(const std::filesystem::path &file)
{
    // Only the program's own file is kept: a link, folder or FIFO in its place is not copied (nor
    // read), and no kept name is made for it.
    CheckTarget(file);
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
        const std::string saved = SavedNameOf(entry->path().filename().string());
        if (saved.empty() || !OwnRegularFile(entry->path()))
            continue;
        for (const std::string &suffix : suffixes)
            if (EndsWith(saved, suffix) &&
                (suffix.front() == '.' ? saved.size() > suffix.size() : saved == suffix))
            {
                // unlink() removes the name only: should it have become a link meanwhile, what
                // the link points to stays.
                unlink(entry->path().c_str());
                break;
            }
    }
}
