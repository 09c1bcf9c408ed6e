/*
 * Opens a file only when it is a regular file within a size limit. It then reads it up to the size
 * seen at open time. Open sets the refusal reason and closes the descriptor on every failure. Read
 * and Seek keep offset within that size.
 */
#include "platform/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileReading::RegularFile::~RegularFile()
{
    Close();
}

bool FileReading::RegularFile::Open(const std::filesystem::path &file, std::uintmax_t limit)
{
    // Opening again first releases any descriptor held from an earlier Open.
    Close();
    const auto refuse = [&](int opened, Refusal why)
    {
        if (opened >= 0)
            close(opened);
        refusal = why;
        return false;
    };
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int opened = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0)
        return refuse(-1, errno == ENOENT   ? Refusal::Missing
                          : errno == ENXIO ? Refusal::NotRegular // a socket
                                           : Refusal::Unreadable);
    struct stat status
    {
    };
    if (fstat(opened, &status) != 0 || status.st_size < 0)
        return refuse(opened, Refusal::Unreadable);
    if (!S_ISREG(status.st_mode))
        return refuse(opened, Refusal::NotRegular);
    // Example: a 2000-byte file with a limit of 1000 is refused as TooLarge before anything is
    // read.
    if (static_cast<std::uintmax_t>(status.st_size) > limit)
        return refuse(opened, Refusal::TooLarge);
    refusal = Refusal::None;
    descriptor = opened;
    size = static_cast<std::uintmax_t>(status.st_size);
    offset = 0;
    return true;
}

void FileReading::RegularFile::Close()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    size = 0;
    offset = 0;
}

std::ptrdiff_t FileReading::RegularFile::Read(void *buffer, std::size_t count)
{
    if (descriptor < 0)
        return -1;
    // A file that grows while it is read is still read only up to the size it was opened with.
    count = static_cast<std::size_t>(std::min<std::uintmax_t>(count, size - offset));
    for (;;)
    {
        // Once offset reaches the opened size, every further Read returns 0, as at end of file.
        if (count == 0)
            return 0;
        const ssize_t n = ::read(descriptor, buffer, count);
        // A read interrupted by a signal before any data arrived is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        offset += static_cast<std::uintmax_t>(n);
        return n;
    }
}

bool FileReading::RegularFile::ReadExactly(void *buffer, std::size_t count)
{
    auto *bytes = static_cast<char *>(buffer);
    while (count > 0)
    {
        const std::ptrdiff_t n = Read(bytes, count);
        // A zero read means the file ended before its opened size, so the bytes asked for cannot
        // all be had.
        if (n <= 0)
            return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileReading::RegularFile::Seek(std::uintmax_t to)
{
    // Seeking to exactly size is allowed, and the next Read then returns 0.
    if (descriptor < 0 || to > size)
        return false;
    if (lseek(descriptor, static_cast<off_t>(to), SEEK_SET) < 0)
        return false;
    offset = to;
    return true;
}

bool FileReading::ReadRegularFile(const std::filesystem::path &file, std::uintmax_t limit, std::string &bytes)
{
    bytes.clear();
    RegularFile in;
    if (!in.Open(file, limit))
        return false;
    // The buffer is sized from the size at open time, so one ReadExactly fills it or fails.
    bytes.resize(static_cast<std::size_t>(in.Size()));
    if (!in.ReadExactly(bytes.data(), bytes.size()))
    {
        // A short read leaves bytes empty rather than partly filled.
        bytes.clear();
        return false;
    }
    return true;
}
