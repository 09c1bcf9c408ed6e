#pragma once

// The start and end of the automation in the program's life.

// At the end of the start-up, on the GUI thread: makes the event dispatcher, whose hand-over then
// runs (the MIDI input ignores Control Changes until it exists).
void StartAutomation();

// First thing at the close, before any window goes: stops the MIDI input (keeping the device
// index for the settings), the event dispatcher (waiting and later events are dropped) and the
// timers of the trajectory editor and the playlist, so that nothing reaches a window that is
// being destroyed.
void StopAutomation();
