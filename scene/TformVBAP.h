#pragma once

#include "platform/SteadyClock.h"
#include "scene/SceneTimer.h"
#include "shell/ViewWindow.h"

#include <QCursor>
#include <array>
#include <cstdint>
#include <memory>

class QLabel;
class QPainter;
class QRegion;
class QStatusBar;
class QTimer;

// The spatial mode's view window "Virtual Layout", a child of the main window's document area:
// the scene picture above a status bar with the three joysticks. It creates the scene when there
// is none, hands it the stored view settings and takes its place and state from them; while it
// exists the scene tick runs (25 ms, on the tick's own thread) and a 25 ms timer repaints what
// moved. It forwards the mouse and the arrow keys to the scene. Destroying it gives its state back
// to the settings and stops the tick; the scene stays.
class TformVBAP : public ViewWindow
{
    Q_OBJECT

public:
    // tickClock is the scene tick's time base.
    explicit TformVBAP(QMdiArea *owner, std::shared_ptr<SteadyClock> tickClock = SteadyClock::Current());
    ~TformVBAP() override;

    // The widget the scene draws on: the client area above the status bar.
    QWidget *Canvas() const { return canvas; }
    // Seven panels: "Joystick 1:", the object of joystick 1, the same for joysticks 2 and 3, and
    // an empty one.
    QStatusBar *StatusBar() const { return sb; }

    // The joysticks' panels anew: the captions "Joystick n:" greyed unless the joystick is
    // active, and the names of the objects bound to them.
    void UpdateJoystickPanels();

    // One scene tick, as the window's timer runs it.
    void SceneTimerTick() { sceneTimer.SceneTimerTick(); }
    bool IsTickRunning() const { return sceneTimer.IsRunning(); }

    // Handlers of the canvas and the repaint timer.
    void timerRepaintTimer();
    void FormPaint(QPainter &painter, const QRegion &area);
    void FormResize();
    void FormMouseDown(int x, int y, bool doubleClick);
    void FormMouseMove(int x, int y);
    void FormMouseUp();
    void FormKeyDown(int key);

private:
    void SetCursorKind(std::uint8_t kind);

    QWidget *canvas;
    QStatusBar *sb;
    std::array<QLabel *, 7> panels{};
    QTimer *timerRepaint;
    QCursor rotateCursor;
    bool mouseMoveBusy = false;
    SceneTimer sceneTimer;
};

extern TformVBAP *formVBAP;
