#pragma once

#include "shell/TformStandInDialog.h"
#include "shell/XmlFragment.h"

// Stand-in for the dialog "Loudspeaker Setup" until its own work lands: its caption, size and global.
class TformLSSetup : public TformStandInDialog
{
    Q_OBJECT

public:
    explicit TformLSSetup(QWidget *owner);

    // Stand-in: hands the scene six loudspeakers on a circle; the real dialog hands it the real
    // room's active loudspeakers.
    void ApplySetup();
    void UpdateUnits();
    // The element "formLSSetup", kept as it was read and written back unchanged.
    void LoadSettings(const XmlElement &element);
    void SaveSettings(XmlElement element);

private:
    XmlFragment kept;
};

extern TformLSSetup *formLSSetup;
