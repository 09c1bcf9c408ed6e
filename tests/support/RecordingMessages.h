#pragma once

#include "platform/OperatorMessages.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Operator messages for tests: records every box, answers questions from a script and never
// blocks. Confirm and AskYesCancel take `answers` (No, Cancel when it is empty), AskYesNoCancel
// takes `choices` (Cancel when it is empty). Installed for the object's lifetime.
class RecordingMessages : public OperatorMessages
{
public:
    enum class Kind
    {
        Error,
        Warning,
        Information,
        Confirm,
        YesNoCancel,
        YesCancel
    };
    struct Message
    {
        Kind kind;
        std::string text;
    };

    RecordingMessages();
    ~RecordingMessages() override;

    void Error(const std::string &text) override;
    void Warning(const std::string &text) override;
    void Information(const std::string &text) override;
    bool Confirm(const std::string &text) override;
    Answer AskYesNoCancel(const std::string &text) override;
    bool AskYesCancel(const std::string &text) override;

    std::vector<std::string> Texts(Kind kind) const;
    bool Shown(Kind kind, const std::string &text) const;

    std::vector<Message> messages;
    std::deque<bool> answers;
    std::deque<Answer> choices;
    // Runs while the "box" is open, as the operator or another event would.
    std::function<void(const Message &)> whileShown;

private:
    void Record(Kind kind, const std::string &text);
    bool NextAnswer();
};
