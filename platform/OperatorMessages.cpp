/*
 * Keeps one process-wide pointer to an installed service and falls back to a static dialog
 * implementation while none is installed.
 */
#include "platform/OperatorMessages.h"

#include "platform/DialogMessages.h"

namespace
{

OperatorMessages *installed = nullptr;

} // namespace

OperatorMessages &OperatorMessages::Current()
{
    static DialogMessages dialogs;
    return installed != nullptr ? *installed : dialogs;
}

void OperatorMessages::Install(OperatorMessages *messages)
{
    installed = messages;
}
