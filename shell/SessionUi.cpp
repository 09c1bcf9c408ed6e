/*
 * Out-of-line destructor for the interface of a connection's GUI steps.
 */
#include "shell/SessionUi.h"

SessionUi::~SessionUi() = default;
