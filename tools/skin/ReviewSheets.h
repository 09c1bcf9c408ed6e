#pragma once

#include <QImage>

class TSkinBitmaps;

// The two review pictures of the skin: every skin bitmap with its name and size, and every
// control of the kit in its typical states, skinned as the windows skin them. Needs a
// QApplication; the controls are shown in windows of their own while they are photographed.
namespace ReviewSheets
{
QImage ContactSheet(const TSkinBitmaps &skin);
QImage ControlSheet(const TSkinBitmaps &skin);
} // namespace ReviewSheets
