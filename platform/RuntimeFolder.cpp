/*
 * Wraps the folder lookup of update/RuntimeFolder.h as a filesystem path, throwing when the lookup
 * fails.
 */
#include "platform/RuntimeFolder.h"

#include "update/RuntimeFolder.h"

#include <QFile>
#include <stdexcept>

namespace RuntimeFolder
{

std::filesystem::path Path()
{
    QString error;
    const std::optional<QString> folder = Path(error);
    if (!folder)
        throw std::runtime_error("the runtime folder " + error.toStdString());
    // encodeName gives the bytes the system uses for file names.
    return std::filesystem::path(QFile::encodeName(*folder).toStdString());
}

std::filesystem::path File(const std::string &name)
{
    return Path() / name;
}

} // namespace RuntimeFolder
