#pragma once

#include "shell/TformStandInDialog.h"

// Stand-in for the about box "About Vantrel 418" until its own work lands: the product name and
// the installed version from version.ini in the program folder ("unknown" without one).
class TformAbout : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformAbout(QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TformAbout *formAbout;
