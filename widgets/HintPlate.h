#pragma once

class QFont;
class QPainter;
class QSize;
class QString;

// The value hint the controls show while they are worked: light text on a dark rounded plate
// in the control's top-left corner. Nothing is drawn for an empty text.
void DrawHintPlate(QPainter &painter, const QFont &font, const QString &text);
// The size of the plate that DrawHintPlate draws for the text.
QSize HintPlateSize(const QFont &font, const QString &text);
