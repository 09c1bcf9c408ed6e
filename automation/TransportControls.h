#pragma once

#include <QRect>
#include <QString>
#include <mutex>

class QToolButton;
class QWidget;

// What the trajectory editor and the playlist share: their speed buttons (the kit's TSpeedButton
// with a 16-pixel skin glyph; the checkable ones stay down until clicked again), and the scene
// lock around their uses of a trajectory attached to the scene.
namespace TransportControls
{

// Holds the scene lock while the scene exists; holds nothing without a scene.
std::unique_lock<std::recursive_mutex> SceneGuard();

QToolButton *SpeedButton(QWidget *parent, const char *name, const QRect &bounds, const QString &tip,
                         bool checkable);

} // namespace TransportControls
