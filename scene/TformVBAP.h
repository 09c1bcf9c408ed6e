#pragma once

#include "shell/ViewWindow.h"

// Stand-in for the spatial view window "Virtual Layout" until the scene engine lands: it creates
// the scene when there is none, hands it the stored view settings, takes its place and state
// from them and gives them back when it is destroyed; it draws the room in the scene's colours.
class TformVBAP : public ViewWindow
{
    Q_OBJECT

public:
    explicit TformVBAP(QMdiArea *owner);
    ~TformVBAP() override;

    // The widget the scene draws on.
    QWidget *Canvas() const { return widget(); }
};

extern TformVBAP *formVBAP;
