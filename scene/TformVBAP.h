#pragma once

#include "scene/SceneTimer.h"
#include "shell/ViewWindow.h"

// Stand-in for the spatial view window "Virtual Layout" until its own work lands: it creates the
// scene when there is none, hands it the stored view settings, takes its place and state from
// them, runs the scene tick while it exists and gives the settings back when it is destroyed; it
// draws only the room in the scene's colours, not the scene itself.
class TformVBAP : public ViewWindow
{
    Q_OBJECT

public:
    explicit TformVBAP(QMdiArea *owner);
    ~TformVBAP() override;

    // The widget the scene draws on.
    QWidget *Canvas() const { return widget(); }

private:
    SceneTimer sceneTimer;
};

extern TformVBAP *formVBAP;
