#pragma once

#include "shell/ViewWindow.h"

// Stand-in for the stereo view window "Stereo Setup" until its own work lands: it creates the
// stereo setup model when there is none, takes its place, state and colours from the stored view
// settings and gives them back when it is destroyed; it draws the schematic's frame in the
// setup's colours.
class TformSPMS : public ViewWindow
{
    Q_OBJECT

public:
    explicit TformSPMS(QMdiArea *owner);
    ~TformSPMS() override;

    QWidget *Canvas() const { return widget(); }
};

extern TformSPMS *formSPMS;
