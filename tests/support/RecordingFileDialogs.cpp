/*
 * Each dialog call appends a Request to requests and pops its reply from the front of a script.
 * The one-file dialogs share answers through Answer, while OpenFileNames reads only manyAnswers,
 * so the two scripts never consume each other's replies.
 */
#include "tests/support/RecordingFileDialogs.h"

RecordingFileDialogs::RecordingFileDialogs()
{
    FileDialogs::Install(this);
}

RecordingFileDialogs::~RecordingFileDialogs()
{
    FileDialogs::Install(nullptr);
}

std::optional<std::filesystem::path> RecordingFileDialogs::Answer(Request request)
{
    requests.push_back(std::move(request));
    // An empty script answers as a cancelled dialog would, with no path.
    if (answers.empty())
        return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> RecordingFileDialogs::OpenFileName(const std::string &title,
                                                                        const std::filesystem::path &folder,
                                                                        const std::string &filter)
{
    // Open requests carry save false and no suffix or proposed name.
    return Answer({false, title, folder, filter, false, {}, {}});
}

std::vector<std::filesystem::path> RecordingFileDialogs::OpenFileNames(const std::string &title,
                                                                       const std::filesystem::path &folder,
                                                                       const std::string &filter)
{
    // Recorded with many set, the only call that sets that field; an empty manyAnswers yields an
    // empty list.
    requests.push_back({false, title, folder, filter, true, {}, {}});
    if (manyAnswers.empty())
        return {};
    auto answer = manyAnswers.front();
    manyAnswers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> RecordingFileDialogs::SaveFileName(const std::string &title,
                                                                        const std::filesystem::path &folder,
                                                                        const std::string &filter,
                                                                        const std::string &defaultSuffix,
                                                                        const std::filesystem::path &proposedName)
{
    // The only request made with save true.
    return Answer({true, title, folder, filter, false, defaultSuffix, proposedName});
}
