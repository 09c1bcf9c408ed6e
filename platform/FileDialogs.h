#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The open and save file dialogs. The program uses the Qt dialogs; tests install a fake that
// answers from a script.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The chosen file, or nothing when the operator cancels. `filter` is in Qt's form
    // ("Trajectories (*.vtf)"); `folder` is where the dialog starts.
    virtual std::optional<std::filesystem::path> OpenFileName(const std::string &title,
                                                              const std::filesystem::path &folder,
                                                              const std::string &filter) = 0;
    // Several files chosen at once, in the dialog's order; empty when the operator cancels.
    virtual std::vector<std::filesystem::path> OpenFileNames(const std::string &title,
                                                             const std::filesystem::path &folder,
                                                             const std::string &filter) = 0;
    // A name typed without a suffix gets "." + `defaultSuffix` (when one is given); the dialog
    // proposes `proposedName` (a file name, or a path whose folder it starts in).
    virtual std::optional<std::filesystem::path> SaveFileName(const std::string &title,
                                                              const std::filesystem::path &folder,
                                                              const std::string &filter,
                                                              const std::string &defaultSuffix = {},
                                                              const std::filesystem::path &proposedName = {}) = 0;

    static FileDialogs &Current();
    // Installs `dialogs` (not owned); nullptr restores the Qt dialogs.
    static void Install(FileDialogs *dialogs);
};
