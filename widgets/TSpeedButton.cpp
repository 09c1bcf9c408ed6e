/*
 * Paints a flat tool button by hand, using one of two colour schemes picked from the lightness of
 * the palette's window text. paintEvent first draws the face and its bevels for the disabled, down
 * or up state. It then lays out the glyph above the caption in an inset content box, which shifts
 * by one pixel while the button is down. The grey disabled glyph reuses
 * TQORSwitch::DrawDisabledBitmap.
 */
#include "widgets/TSpeedButton.h"

#include "widgets/TQORSwitch.h"

#include <QPainter>

namespace
{

// The colours follow the Scheme field order: faces first, then edges, then text.
const TSpeedButton::Scheme dark{QColor(0x2A, 0x2F, 0x34), QColor(0x34, 0x3A, 0x41), QColor(0x4C, 0x6E, 0x8A),
                                QColor(0x1D, 0x20, 0x23), QColor(0x5C, 0x63, 0x6C), QColor(0x0A, 0x0C, 0x0E),
                                QColor(0xF0, 0xC0, 0x70), QColor(0x2C, 0x30, 0x35), QColor(0xC8, 0xCE, 0xD4),
                                QColor(0xFF, 0xFF, 0xFF), QColor(0x6A, 0x70, 0x78)};
const TSpeedButton::Scheme light{QColor(0xE4, 0xE6, 0xE9), QColor(0xEE, 0xF0, 0xF2), QColor(0x9C, 0xC4, 0xEC),
                                 QColor(0xDC, 0xDE, 0xE0), QColor(0xFF, 0xFF, 0xFF), QColor(0x70, 0x74, 0x7A),
                                 QColor(0x1E, 0x5A, 0xA0), QColor(0xC4, 0xC7, 0xCB), QColor(0x20, 0x22, 0x25),
                                 QColor(0x00, 0x00, 0x00), QColor(0xA0, 0xA4, 0xA8)};

// A one-pixel bevel: `topLeft` on the top and left edges, `bottomRight` on the bottom and right ones.
void Bevel(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    // With a one-pixel pen, QRect's right and bottom are the last pixels inside, so every line
    // lies on the rectangle's own border.
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

TSpeedButton::Scheme TSpeedButton::Colours() const
{
    // Lightness above 128 means light text, which means a dark panel, so the dark scheme is used.
    return palette().color(QPalette::Active, QPalette::WindowText).lightness() > 128 ? dark : light;
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    const QRect r = rect();
    // The down state draws a two-pixel frame, which needs room on each side.
    if (r.width() < 4 || r.height() < 4)
        return;
    QPainter painter(this);
    const Scheme colours = Colours();
    const bool enabled = isEnabled();
    const bool down = ShowsDown();

    // The face and its edges: sunken in a two-pixel frame while down.
    if (!enabled)
    {
        // A disabled button that is down or checked is filled with the edge colour, so it still
        // reads as down.
        painter.fillRect(r, down ? colours.disabledEdge : colours.disabledFace);
        Bevel(painter, r, colours.disabledEdge, colours.disabledEdge);
    }
    else if (down)
    {
        painter.fillRect(r, colours.downFace);
        Bevel(painter, r, colours.downFrame, colours.downFrame);
        // The inner bevel gives the sunken look: shadow on the top and left just inside the outer
        // frame.
        Bevel(painter, r.adjusted(1, 1, -1, -1), colours.shadow, colours.downFrame);
    }
    else
    {
        // The hover face appears only while the button is up and enabled.
        painter.fillRect(r, underMouse() ? colours.hoverFace : colours.upFace);
        Bevel(painter, r, colours.light, colours.shadow);
    }

    // The content: glyph, caption, or the caption under the glyph; pushed in while down.
    const QRect content = r.adjusted(2, 1, -2, -1).translated(down ? QPoint(1, 1) : QPoint(0, 0));
    QPixmap glyph;
    // A text-only style hides the glyph.
    if (!icon().isNull() && toolButtonStyle() != Qt::ToolButtonTextOnly)
        glyph = icon().pixmap(iconSize());
    // The caption shows when there is text, unless the style is icon-only and a glyph exists; an
    // icon-only button without a glyph still shows its text.
    const bool showText = !text().isEmpty() && (glyph.isNull() || toolButtonStyle() != Qt::ToolButtonIconOnly);
    // Uses the logical size, so a high-density pixmap is laid out at its device-independent size.
    const QSize glyphSize = glyph.isNull() ? QSize(0, 0) : glyph.deviceIndependentSize().toSize();
    const int textHeight = showText ? fontMetrics().height() : 0;
    // Centres the glyph and caption as one block: content 22 pixels high with a 16-pixel glyph and
    // no text puts top 3 pixels below content.top().
    const int top = content.top() + (content.height() - glyphSize.height() - textHeight) / 2;

    if (!glyph.isNull())
    {
        const QPoint at(content.left() + (content.width() - glyphSize.width()) / 2, top);
        if (enabled)
            painter.drawPixmap(at, glyph);
        else
        {
            // Opacity is reset afterwards, so the caption is not faded.
            painter.setOpacity(0.45);
            painter.drawImage(at, TQORSwitch::DrawDisabledBitmap(glyph.toImage()));
            painter.setOpacity(1.0);
        }
    }
    if (showText)
    {
        painter.setFont(font());
        painter.setPen(!enabled ? colours.disabledText : down ? colours.downText : colours.text);
        // Under a glyph, the caption gets its own row, one text height tall, below it.
        const QRect textRect = glyph.isNull() ? content
                                              : QRect(content.left(), top + glyphSize.height(), content.width(),
                                                      textHeight);
        painter.drawText(textRect, Qt::AlignCenter, text());
    }
}
