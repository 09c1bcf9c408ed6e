#pragma once

// The life of the control program from its single-instance guard to its end: the splash, the
// program's windows in their fixed order, the start-up routine, the message loop and, when it has
// ended, the release of everything. Runs with the QApplication that the caller has made; returns
// the program's exit code (0 also for a second instance, which only says that the program runs).
int RunVantrel418();
