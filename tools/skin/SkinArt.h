#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

// The default skin's pictures, drawn with QPainter: one row per skin entry with its size and the
// routine that draws it, and the cursor "rotate". The transparent ground of every picture is real
// alpha. Needs a QGuiApplication (for text).
namespace SkinArt
{
struct Entry
{
    QString name;
    int width;
    int height;
    QImage image;
};

// Every skin entry, drawn, in the order of the skin's entry names.
std::vector<Entry> DrawAll();

// The cursor "rotate": 32 x 32, hotspot at its centre.
QImage DrawRotateCursor();
} // namespace SkinArt
