#pragma once

#include <filesystem>
#include <string>

// A fresh temporary folder that is removed with everything in it when the object ends.
// Tests point VANTREL418_HOME at it to give the program a folder of its own.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return path; }
    std::filesystem::path operator/(const std::string &name) const { return path / name; }

private:
    std::filesystem::path path;
};
