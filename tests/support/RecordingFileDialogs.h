/*
 * Declares the dialog double whose public requests, answers and manyAnswers a test reads and fills
 * directly: requests grow in call order, and each reply is taken from the front of its deque.
 */
#pragma once

#include "platform/FileDialogs.h"

#include <deque>
#include <string>
#include <vector>

// File dialogs for tests: record each request and answer from a script (cancel when it is
// empty): `answers` for the one-file dialogs, `manyAnswers` for OpenFileNames. Installed for the
// object's lifetime.
class RecordingFileDialogs : public FileDialogs
{
public:
    struct Request
    {
        // True only for SaveFileName requests.
        bool save;
        std::string title;
        std::filesystem::path folder;
        std::string filter;
        // Set only by OpenFileNames.
        bool many = false;
        // Empty for the open dialogs, and for a save call that passes no suffix.
        std::string defaultSuffix;
        // Like defaultSuffix, empty unless a save call supplies one.
        std::filesystem::path proposedName;
    };

    RecordingFileDialogs();
    ~RecordingFileDialogs() override;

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

    std::vector<Request> requests;
    // An entry of std::nullopt scripts a cancel in the middle of a sequence.
    std::deque<std::optional<std::filesystem::path>> answers;
    std::deque<std::vector<std::filesystem::path>> manyAnswers;

private:
    // Shared by OpenFileName and SaveFileName; it records before replying, so a request is logged
    // even when the script is empty.
    std::optional<std::filesystem::path> Answer(Request request);
};
