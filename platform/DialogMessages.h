#pragma once

#include "platform/OperatorMessages.h"

// Operator messages as modal message boxes over the active window, titled "Vantrel 418".
class DialogMessages : public OperatorMessages
{
public:
    void Error(const std::string &text) override;
    void Warning(const std::string &text) override;
    void Information(const std::string &text) override;
    bool Confirm(const std::string &text) override;
    Answer AskYesNoCancel(const std::string &text) override;
    bool AskYesCancel(const std::string &text) override;
};
