/*
 * Implements the file dialogs with QFileDialog parented to the active window, converting between
 * std::string, std::filesystem::path and QString through small helpers. The open dialogs use Qt's
 * static convenience functions, where an empty result means cancel; the save dialog is built by
 * hand so that a default suffix and a proposed name can be set.
 */
#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace
{

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

QString Text(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

std::filesystem::path Path(const QString &name)
{
    // toStdString yields UTF-8, so the path is built from the UTF-8 bytes of the name.
    return std::filesystem::path(name.toStdString());
}

} // namespace

std::optional<std::filesystem::path> QtFileDialogs::OpenFileName(const std::string &title,
                                                                 const std::filesystem::path &folder,
                                                                 const std::string &filter)
{
    const QString name =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), Text(title), Text(folder), Text(filter));
    // An empty string is Qt's answer for a cancelled dialog.
    if (name.isEmpty())
        return std::nullopt;
    return Path(name);
}

std::vector<std::filesystem::path> QtFileDialogs::OpenFileNames(const std::string &title,
                                                                const std::filesystem::path &folder,
                                                                const std::string &filter)
{
    std::vector<std::filesystem::path> chosen;
    for (const QString &name :
         QFileDialog::getOpenFileNames(QApplication::activeWindow(), Text(title), Text(folder), Text(filter)))
        chosen.push_back(Path(name));
    return chosen;
}

std::optional<std::filesystem::path> QtFileDialogs::SaveFileName(const std::string &title,
                                                                 const std::filesystem::path &folder,
                                                                 const std::string &filter,
                                                                 const std::string &defaultSuffix,
                                                                 const std::filesystem::path &proposedName)
{
    QFileDialog dialog(QApplication::activeWindow(), Text(title), Text(folder), Text(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!defaultSuffix.empty())
        dialog.setDefaultSuffix(Text(defaultSuffix));
    if (!proposedName.empty())
    {
        // A proposed name with a folder replaces `folder` as the starting directory; only its file
        // name is preselected.
        if (proposedName.has_parent_path())
            dialog.setDirectory(Text(proposedName.parent_path()));
        dialog.selectFile(Text(proposedName.filename()));
    }
    // selectedFiles is checked too, so an accepted dialog with no selection still yields nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Path(dialog.selectedFiles().constFirst());
}
