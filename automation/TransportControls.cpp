/*
 * Makes the speed buttons shared by the trajectory editor and the playlist, and takes the scene
 * lock when a virtual room exists, returning a lock that holds nothing otherwise.
 */
#include "automation/TransportControls.h"

#include "scene/TVirtualRoom.h"

#include "widgets/TSpeedButton.h"

std::unique_lock<std::recursive_mutex> TransportControls::SceneGuard()
{
    // Without a virtual room the returned lock owns no mutex, so its going out of scope unlocks
    // nothing.
    return virtualRoom != nullptr ? std::unique_lock(virtualRoom->SceneLock())
                                  : std::unique_lock<std::recursive_mutex>();
}

QToolButton *TransportControls::SpeedButton(QWidget *parent, const char *name, const QRect &bounds,
                                            const QString &tip, bool checkable)
{
    auto *button = new TSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(bounds);
    button->setCheckable(checkable);
    button->setToolTip(tip);
    button->setIconSize(QSize(16, 16));
    return button;
}
