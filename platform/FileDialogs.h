#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The open and save file dialogs. The program uses the Qt dialogs; tests install a fake that
// answers from a script.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The chosen file, or nothing when the operator cancels. `filter` is in Qt's form
    // ("Trajectories (*.vtf)"); `folder` is where the dialog starts (a file there: that file is
    // proposed).
    virtual std::optional<std::filesystem::path> OpenFileName(const std::string &title,
                                                              const std::filesystem::path &folder,
                                                              const std::string &filter) = 0;
    virtual std::optional<std::filesystem::path> SaveFileName(const std::string &title,
                                                              const std::filesystem::path &folder,
                                                              const std::string &filter) = 0;

    static FileDialogs &Current();
    // Installs `dialogs` (not owned); nullptr restores the Qt dialogs.
    static void Install(FileDialogs *dialogs);
};
