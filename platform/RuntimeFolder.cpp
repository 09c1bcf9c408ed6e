#include "platform/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder
{

namespace
{

bool IsPrivateFolderOfUser(const std::filesystem::path &folder)
{
    struct stat info
    {
    };
    if (lstat(folder.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::filesystem::path Path()
{
    if (const char *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg == '/')
    {
        std::error_code error;
        if (std::filesystem::is_directory(xdg, error))
            return std::filesystem::path(xdg);
    }
    const std::filesystem::path folder = "/tmp/vantrel418-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create the runtime folder " + folder.string() + ": " +
                                 std::strerror(errno));
    if (!IsPrivateFolderOfUser(folder))
        throw std::runtime_error("the runtime folder " + folder.string() +
                                 " is not a private folder of this user");
    return folder;
}

std::filesystem::path File(const std::string &name)
{
    return Path() / name;
}

} // namespace RuntimeFolder
