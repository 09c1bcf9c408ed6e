#pragma once

#include <string>

// The message boxes through which failures and questions reach the operator. The program uses
// the dialog implementation; tests install a recording fake. Texts are UTF-8.
class OperatorMessages
{
public:
    // The answers of a question with Yes, No and Cancel.
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~OperatorMessages() = default;

    virtual void Error(const std::string &text) = 0;
    virtual void Warning(const std::string &text) = 0;
    virtual void Information(const std::string &text) = 0;
    // A confirmation with Yes and No; true only for Yes.
    virtual bool Confirm(const std::string &text) = 0;
    // A question with Yes, No and Cancel; closing the box counts as Cancel.
    virtual Answer AskYesNoCancel(const std::string &text) = 0;
    // A question with Yes and Cancel; true only for Yes.
    virtual bool AskYesCancel(const std::string &text) = 0;

    // The service in use; the dialog implementation unless another one was installed.
    static OperatorMessages &Current();
    // Installs `messages` (not owned) as the service in use; nullptr restores the dialogs.
    static void Install(OperatorMessages *messages);
};
