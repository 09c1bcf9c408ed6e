#pragma once

#include <string>
#include <vector>

class QWidget;

// Reads a shown window as an operator would and lists what cannot be read, one line each:
// - the text of a label, a check box or radio button, a push or tool button, a switch's caption
//   or a combo box item (every item) that is wider than the room its control gives it, or whose
//   glyphs are taller than that room (font metrics against the control's rectangle);
// - two captions whose glyphs overlap or run together (less than two pixels apart), or a caption
//   under a control of the same window (inside the circle of a knob);
// - a control that sticks out of the widget that holds it, which cuts it.
// Only visible widgets count; the window itself may be of any kind.
namespace TextFit
{

std::vector<std::string> Check(QWidget *window);

} // namespace TextFit
