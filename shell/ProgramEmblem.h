#pragma once

#include <QIcon>
#include <QPointF>

class QPainter;

// The program's emblem: six loudspeakers on a circle around the listener's arrowhead, inside the
// rings of the sound field. The splash shows it large; the windows carry it as their icon.
namespace ProgramEmblem
{
void Draw(QPainter &painter, QPointF centre, double radius);
QIcon Icon();
} // namespace ProgramEmblem
