#include "automation/TransportControls.h"

#include "scene/TVirtualRoom.h"

#include <QToolButton>

std::unique_lock<std::recursive_mutex> TransportControls::SceneGuard()
{
    return virtualRoom != nullptr ? std::unique_lock(virtualRoom->SceneLock())
                                  : std::unique_lock<std::recursive_mutex>();
}

QToolButton *TransportControls::SpeedButton(QWidget *parent, const char *name, const QRect &bounds,
                                            const QString &tip, bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(bounds);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tip);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet("QToolButton { border: 1px solid #3A3F45; border-radius: 2px; background: #25292D;"
                          " padding: 0px; color: #C8CED4; }"
                          "QToolButton:hover { background: #30363B; }"
                          "QToolButton:checked, QToolButton:pressed { background: #4E5A66; border-color: #9AA4AE; }"
                          "QToolButton:disabled { background: #1D2023; border-color: #2C3035; color: #6A7078; }");
    return button;
}
