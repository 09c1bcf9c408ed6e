#pragma once

#include "shell/XmlDocument.h"
#include "tests/support/FakeMidiInput.h"
#include "tests/support/FakeJoystickDevices.h"
#include "tests/support/RecordingLauncher.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// Runs the whole program in the test process: a program folder and a runtime folder of its own,
// the test skin, messages and the launcher recorded, and three joysticks "Pad One", "Pad Two" and
// "Pad Three" (ids 0 to 2, four buttons each) in place of the machine's. `Run` starts the program; the body runs
// inside its message loop once the first show is complete; the main window is closed after the
// body unless the body ended the program itself or asks to end it otherwise (closeAfter false).
class ProgramFixture : public testing::Test
{
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    int Run(const std::function<void()> &body = {}, bool closeAfter = true);

    // Writes settings.xml into the program folder.
    void WriteSettings(const std::string &text) const;
    // The settings.xml the program wrote; an empty document when there is none.
    bool ReadSettings(XmlDocument &document) const;
    std::filesystem::path ProgramFile(const std::string &name) const { return home / name; }

    TempFolder home;
    TempFolder runtime;
    RecordingMessages messages;
    RecordingLauncher launcher;
    // The program's MIDI input: three fake ports.
    std::shared_ptr<FakeMidiInput::State> midi;
    FakeJoystickDevices joysticks;

private:
    std::string savedHome;
    std::string savedRuntime;
    bool hadHome = false;
    bool hadRuntime = false;
};

class TformGeneral;
// Every tool window of the program, shown or not.
std::vector<TformGeneral *> AllToolWindows();

// A settings document in which every owner holds a value that differs from its defaults.
std::string FullSettings();
// The elements of settings.xml in the writer's order.
const std::vector<std::string> &WriterOrder();
