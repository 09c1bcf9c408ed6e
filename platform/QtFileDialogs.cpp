#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace
{

std::optional<std::filesystem::path> Chosen(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    return std::filesystem::path(name.toStdString());
}

} // namespace

std::optional<std::filesystem::path> QtFileDialogs::OpenFileName(const std::string &title,
                                                                 const std::filesystem::path &folder,
                                                                 const std::string &filter)
{
    return Chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                               QString::fromStdString(folder.string()),
                                               QString::fromStdString(filter)));
}

std::optional<std::filesystem::path> QtFileDialogs::SaveFileName(const std::string &title,
                                                                 const std::filesystem::path &folder,
                                                                 const std::string &filter)
{
    return Chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(title),
                                               QString::fromStdString(folder.string()),
                                               QString::fromStdString(filter)));
}
