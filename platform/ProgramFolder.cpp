/*
 * Resolves the folder anew on each call: a non-empty environment override first, else the
 * directory of the executable read from /proc/self/exe, else the current working directory.
 */
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <system_error>

namespace ProgramFolder
{

std::filesystem::path Path()
{
    if (const char *home = std::getenv("VANTREL418_HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home);
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return exe.parent_path();
}

std::filesystem::path File(const std::string &relative)
{
    return Path() / relative;
}

} // namespace ProgramFolder
