#pragma once

#include "platform/OperatorMessages.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Operator messages for tests: records every box, answers questions from a script (No when the
// script is empty) and never blocks. Installed for the object's lifetime.
class RecordingMessages : public OperatorMessages
{
public:
    enum class Kind
    {
        Error,
        Warning,
        Information,
        Confirm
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

    std::vector<std::string> Texts(Kind kind) const;
    bool Shown(Kind kind, const std::string &text) const;

    std::vector<Message> messages;
    std::deque<bool> answers;
    // Runs while the "box" is open, as the operator or another event would.
    std::function<void(const Message &)> whileShown;

private:
    void Record(Kind kind, const std::string &text);
};
