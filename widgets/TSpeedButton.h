#pragma once

#include <QColor>
#include <QToolButton>

// The kit's speed button: a small flat button with a skin glyph, a caption or both (caption under
// the glyph), that shows its state at a glance whatever the panel behind it:
// - up: a raised face;
// - down (pressed, or checked for a toggling one): a lit, sunken face in a coloured frame, the glyph
//   and caption one pixel down and right, as a pushed-in key;
// - disabled: a flat dim face, the glyph grey and faded, the caption grey.
// On the dark panels (light window text) it is drawn in dark colours, in dialogs in light ones.
// It never takes the focus. The glyph is the button's icon (QToolButton::setIcon).
class TSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    // Down as the operator sees it: held by the mouse or checked.
    bool ShowsDown() const { return isDown() || isChecked(); }

    // The colours of one look.
    struct Scheme
    {
        QColor upFace, hoverFace, downFace, disabledFace;
        QColor light, shadow, downFrame, disabledEdge;
        QColor text, downText, disabledText;
    };
    // The look for this button's palette: dark on panels with light text, else light.
    Scheme Colours() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
