#pragma once

#include "platform/FileDialogs.h"

#include <deque>
#include <string>
#include <vector>

// File dialogs for tests: record each request and answer from a script (cancel when it is
// empty). Installed for the object's lifetime.
class RecordingFileDialogs : public FileDialogs
{
public:
    struct Request
    {
        bool save;
        std::string title;
        std::filesystem::path folder;
        std::string filter;
    };

    RecordingFileDialogs();
    ~RecordingFileDialogs() override;

    std::optional<std::filesystem::path> OpenFileName(const std::string &title,
                                                      const std::filesystem::path &folder,
                                                      const std::string &filter) override;
    std::optional<std::filesystem::path> SaveFileName(const std::string &title,
                                                      const std::filesystem::path &folder,
                                                      const std::string &filter) override;

    std::vector<Request> requests;
    std::deque<std::optional<std::filesystem::path>> answers;

private:
    std::optional<std::filesystem::path> Answer(Request request);
};
