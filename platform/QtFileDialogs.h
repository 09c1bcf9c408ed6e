/*
 * Declares the Qt-backed file dialogs: each call opens a modal dialog over the active window and
 * returns the chosen path, or an empty optional or empty list when the user cancels. The save
 * dialog takes an optional default suffix, added to a name typed without one, and an optional
 * proposed name that may carry its own folder.
 */
#pragma once

#include "platform/FileDialogs.h"

// File dialogs as Qt's modal file dialogs over the active window.
class QtFileDialogs : public FileDialogs
{
public:
    std::optional<std::filesystem::path> OpenFileName(const std::string &title,
                                                      const std::filesystem::path &folder,
                                                      const std::string &filter) override;
    std::vector<std::filesystem::path> OpenFileNames(const std::string &title,
                                                     const std::filesystem::path &folder,
                                                     const std::string &filter) override;
    std::optional<std::filesystem::path> SaveFileName(const std::string &title,
                                                      const std::filesystem::path &folder,
                                                      const std::string &filter,
                                                      const std::string &defaultSuffix = {},
                                                      const std::filesystem::path &proposedName = {}) override;
};
