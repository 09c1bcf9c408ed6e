/*
 * Builds the loudspeaker setup dialog and the objects it works with for tests, and drives it with
 * synthetic mouse input. The constructor points VANTREL418_HOME at a temporary folder with a
 * setups subfolder and sets the global settings pointer. It then creates the scene, master window,
 * calibration dialog and setup dialog in that order, assigning each to its matching pointer
 * (virtualRoom, formMaster, formCalibration, formLSSetup). The destructor tears them down in
 * reverse and restores the variable. Tests name plan points in metres through At, which converts
 * them to dialog pixels, and feed those points to Click, DoubleClick, Drag or RightClick.
 */
#pragma once

#include "processing/TformMaster.h"
#include "scene/TRealRoom.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformCalibration.h"
#include "scene/TformLSSetup.h"
#include "shell/TGlobalSettings.h"
#include "tests/processing/UnitWrites.h"
#include "tests/support/RecordingFileDialogs.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <memory>

// The loudspeaker setup and calibration dialogs as the program creates them: a scene on the
// device link, the master window and both dialogs, a program folder of their own, the file
// dialogs and messages recorded. The unit is connected only where a test asks for it.
class SetupDialogFixture : public UnitWrites
{
protected:
    SetupDialogFixture()
    {
        // An unset variable is saved as an empty string, and the destructor then unsets it again
        // rather than restoring it.
        savedHome = std::getenv("VANTREL418_HOME") != nullptr ? std::getenv("VANTREL418_HOME") : "";
        setenv("VANTREL418_HOME", home.Path().c_str(), 1);
        std::filesystem::create_directories(home / "setups");
        settingsGlobal = &global;
        scene = std::make_unique<TVirtualRoom>(nullptr, 400, 300);
        virtualRoom = scene.get();
        master = std::make_unique<TformMaster>(nullptr);
        formMaster = master.get();
        calibration = std::make_unique<TformCalibration>(nullptr);
        formCalibration = calibration.get();
        dialog = std::make_unique<TformLSSetup>(nullptr);
        formLSSetup = dialog.get();
    }

    ~SetupDialogFixture() override
    {
        // Teardown runs in the reverse of construction: the dialogs first, then the master, then
        // the scene, and the settings pointer last.
        dialog.reset();
        calibration.reset();
        master.reset();
        formMaster = nullptr;
        virtualRoom = nullptr;
        scene.reset();
        settingsGlobal = nullptr;
        if (savedHome.empty())
            unsetenv("VANTREL418_HOME");
        else
            setenv("VANTREL418_HOME", savedHome.c_str(), 1);
    }

    TRealRoom &Room() { return dialog->WorkingRoom(); }

    // The dialog's pixel of a point of the plan.
    QPoint At(float x, float y)
    {
        // viewOrigin is added to both column and row, so the plan starts at the same offset on
        // both axes of the dialog.
        const int o = Room().viewOrigin;
        return QPoint(Room().ToColumn(x) + o, Room().ToRow(y) + o);
    }

    static void Send(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The global position is mapped from the widget, so a handler reads the same point
        // whichever position it uses.
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(widget, &event);
    }

    void Click(QPoint at)
    {
        // The move comes first so the dialog sees the pointer over the point before the press, as
        // it would with a real mouse.
        Send(dialog.get(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Send(dialog.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(dialog.get(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void DoubleClick(QPoint at)
    {
        // Follows the event order of a real double click: a full click, then the double-click
        // press and a second release.
        Click(at);
        Send(dialog.get(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Send(dialog.get(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void Drag(QPoint from, QPoint to)
    {
        Send(dialog.get(), QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Send(dialog.get(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The midpoint move has the left button held, so the dialog gets at least one intermediate
        // drag step before the end point.
        Send(dialog.get(), QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Send(dialog.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(dialog.get(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // A right click: the press, then the popup as the dialog opens it.
    void RightClick(QPoint at)
    {
        Send(dialog.get(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        // The context menu event comes between press and release, at the same local point and its
        // global mapping.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, dialog->mapToGlobal(at));
        QApplication::sendEvent(dialog.get(), &menu);
        Send(dialog.get(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }

    // Declared first, so it is constructed before the constructor body reads its path and
    // destroyed after every other member.
    TempFolder home;
    // Value of VANTREL418_HOME before the fixture changed it; empty when it was unset.
    std::string savedHome;
    TGlobalSettings global;
    RecordingMessages messages;
    RecordingFileDialogs files;
    // Owners of the objects whose raw pointers the constructor hands out; the destructor resets
    // them explicitly in a fixed order.
    std::unique_ptr<TVirtualRoom> scene;
    std::unique_ptr<TformMaster> master;
    std::unique_ptr<TformCalibration> calibration;
    std::unique_ptr<TformLSSetup> dialog;
};
