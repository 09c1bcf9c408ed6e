#pragma once

#include <string>

// The message boxes through which failures and questions reach the operator. The program uses
// the dialog implementation; tests install a recording fake. Texts are UTF-8.
class OperatorMessages
{
public:
    virtual ~OperatorMessages() = default;

    virtual void Error(const std::string &text) = 0;
    virtual void Warning(const std::string &text) = 0;
    virtual void Information(const std::string &text) = 0;
    // A confirmation with Yes and No; true only for Yes.
    virtual bool Confirm(const std::string &text) = 0;

    // The service in use; the dialog implementation unless another one was installed.
    static OperatorMessages &Current();
    // Installs `messages` (not owned) as the service in use; nullptr restores the dialogs.
    static void Install(OperatorMessages *messages);
};
