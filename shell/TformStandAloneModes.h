#pragma once

#include "shell/TformStandInDialog.h"

// Stand-in for the dialog "Stand Alone Modes" until its own work lands: its caption, size and global.
class TformStandAloneModes : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformStandAloneModes(QWidget *owner);
};

extern TformStandAloneModes *formStandAloneModes;
