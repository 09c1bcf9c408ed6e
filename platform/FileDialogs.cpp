/*
 * Current returns the installed dialogs when one is set, otherwise a Qt instance created on first
 * use.
 */
#include "platform/FileDialogs.h"

#include "platform/QtFileDialogs.h"

namespace
{

FileDialogs *installed = nullptr;

} // namespace

FileDialogs &FileDialogs::Current()
{
    static QtFileDialogs dialogs;
    return installed != nullptr ? *installed : dialogs;
}

void FileDialogs::Install(FileDialogs *dialogs)
{
    installed = dialogs;
}
