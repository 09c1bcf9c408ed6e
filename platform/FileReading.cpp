#include "platform/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileReading::ReadRegularFile(const std::filesystem::path &file, std::uintmax_t limit, std::string &bytes)
{
    bytes.clear();
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status
    {
    };
    bool read = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                static_cast<std::uintmax_t>(status.st_size) <= limit;
    if (read)
    {
        // The size is a hint: a file that grows while it is read is still stopped at the limit.
        bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t filled = 0;
        for (;;)
        {
            if (filled == bytes.size())
            {
                if (bytes.size() > limit)
                {
                    read = false;
                    break;
                }
                bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(limit + 1, bytes.size() * 2)));
            }
            const ssize_t n = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                read = false;
                break;
            }
            if (n == 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
        bytes.resize(read ? filled : 0);
    }
    close(descriptor);
    return read;
}
