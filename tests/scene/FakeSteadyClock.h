#pragma once

// The fake clock is shared by every test folder now.
#include "tests/support/FakeSteadyClock.h"
