/*
 * Every box goes through Record, which appends to messages and runs whileShown; questions then
 * take their reply from the front of answers or choices.
 */
#include "tests/support/RecordingMessages.h"

#include <algorithm>

RecordingMessages::RecordingMessages()
{
    OperatorMessages::Install(this);
}

RecordingMessages::~RecordingMessages()
{
    OperatorMessages::Install(nullptr);
}

void RecordingMessages::Record(Kind kind, const std::string &text)
{
    // Appended first, so whileShown already finds the message in messages.
    messages.push_back({kind, text});
    if (whileShown)
        whileShown(messages.back());
}

void RecordingMessages::Error(const std::string &text)
{
    Record(Kind::Error, text);
}

void RecordingMessages::Warning(const std::string &text)
{
    Record(Kind::Warning, text);
}

void RecordingMessages::Information(const std::string &text)
{
    Record(Kind::Information, text);
}

bool RecordingMessages::NextAnswer()
{
    // An empty script answers false, which Confirm and AskYesCancel report as No or Cancel.
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool RecordingMessages::Confirm(const std::string &text)
{
    Record(Kind::Confirm, text);
    return NextAnswer();
}

OperatorMessages::Answer RecordingMessages::AskYesNoCancel(const std::string &text)
{
    Record(Kind::YesNoCancel, text);
    if (choices.empty())
        return Answer::Cancel;
    const Answer answer = choices.front();
    choices.pop_front();
    return answer;
}

bool RecordingMessages::AskYesCancel(const std::string &text)
{
    Record(Kind::YesCancel, text);
    return NextAnswer();
}

// Texts of one kind, in the order they were shown.
std::vector<std::string> RecordingMessages::Texts(Kind kind) const
{
    std::vector<std::string> texts;
    for (const Message &message : messages)
        if (message.kind == kind)
            texts.push_back(message.text);
    return texts;
}

bool RecordingMessages::Shown(Kind kind, const std::string &text) const
{
    // Kind and text must both match exactly; the same text under another kind does not count.
    return std::any_of(messages.begin(), messages.end(),
                       [&](const Message &m) { return m.kind == kind && m.text == text; });
}
