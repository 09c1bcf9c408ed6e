/*
 * Lists what an operator could not read in a shown window. Check walks every visible widget of the
 * window. CaptionsOf turns labels, group box titles, switches and buttons into captions placed in
 * window coordinates by Place, and it reports each too-wide combo item on the spot. Leaf controls
 * are gathered at the same time, and kit controls that stick out of their parent are reported. A
 * second pass then tests each caption against its room, against every other caption, and against
 * every unrelated control, where a knob counts only by its inscribed circle. Every finding is
 * finally prefixed with the window's title.
 */
#include "tests/shell/TextFit.h"

#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace TextFit
{

namespace
{

// A caption as the operator sees it: where its glyphs are (`ink`) and the room its control gives
// them (`room`), both in the window's coordinates, and the width the text needs.
struct Caption
{
    QWidget *widget;
    QString text;
    QRect room;
    QRect ink;
    // Width of the measured text: one line at full length, or the width of the word-wrapped block.
    int needed;
};

// Strips mnemonic markers, and an escaped pair stays as one literal ampersand. "Save && &Quit"
// becomes "Save \x01 &Quit", then "Save \x01 Quit", then "Save & Quit".
QString Plain(QString text)
{
    // The placeholder keeps escaped pairs from being removed by the next step.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Class name, with the object name added when one is set.
std::string Name(const QWidget *widget)
{
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        name += " " + widget->objectName().toStdString();
    return name;
}

// Width x height @ x,y, for example "60x24@270,170".
std::string Describe(const QRect &r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "@" + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

// The caption of a one- or many-line text of `size` aligned in `room` (local coordinates).
Caption Place(QWidget *widget, QWidget *window, const QString &text, const QRect &room, Qt::Alignment alignment,
              bool wordWrap = false)
{
    const QFontMetrics metrics = widget->fontMetrics();
    QSize size = wordWrap ? metrics.boundingRect(room, int(alignment | Qt::TextWordWrap), text).size()
                          : metrics.size(0, text);
    // Positions the measured text inside the room as the alignment would, so a centred caption
    // that is too wide spills past both sides.
    const QRect box = QStyle::alignedRect(widget->layoutDirection(), alignment, size, room);
    QRect ink = box;
    if (!text.contains(QLatin1Char('\n')) && !wordWrap)
    {
        // The glyphs of one line: from the top of the highest to the bottom of the lowest.
        const QRect tight = metrics.tightBoundingRect(text);
        // The baseline is box.top() + ascent, and tight.top() is negative above it, so ink covers
        // only the rows the glyphs really use. Its width is still the box width.
        ink = QRect(box.left(), box.top() + metrics.ascent() + tight.top(), box.width(), tight.height());
    }
    // Both rectangles go into window coordinates so that captions of different widgets can be
    // compared.
    const QPoint offset = widget->mapTo(window, QPoint(0, 0));
    return {widget, text, room.translated(offset), ink.translated(offset), size.width()};
}

std::vector<Caption> CaptionsOf(QWidget *widget, QWidget *window, std::vector<std::string> &findings)
{
    std::vector<Caption> captions;
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto *label = qobject_cast<QLabel *>(widget))
    {
        // Skips empty labels, labels showing a pixmap, and rich text, which plain font metrics
        // cannot measure.
        if (label->text().isEmpty() || !label->pixmap().isNull() || Qt::mightBeRichText(label->text()))
            return captions;
        const int margin = label->margin();
        captions.push_back(Place(label, window, label->text(),
                                 label->contentsRect().adjusted(margin, margin, -margin, -margin),
                                 label->alignment(), label->wordWrap()));
    }
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
    {
        if (!box->title().isEmpty())
            captions.push_back(Place(box, window, Plain(box->title()),
                                     QRect(8, 0, box->width() - 16, metrics.height()), Qt::AlignLeft | Qt::AlignTop));
    }
    else if (auto *control = qobject_cast<TQORSwitch *>(widget))
    {
        if (!control->Caption().isEmpty())
            captions.push_back(Place(control, window, control->Caption(), control->rect(), Qt::AlignCenter));
    }
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
    {
        const QString text = Plain(button->text());
        if (text.isEmpty())
            return captions;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.rect = button->rect();
        QRect room = button->rect();
        Qt::Alignment alignment = Qt::AlignCenter;
        // Check boxes and radio buttons get the style's text area beside the indicator, left
        // aligned.
        if (qobject_cast<QCheckBox *>(button) != nullptr)
        {
            room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        else if (qobject_cast<QRadioButton *>(button) != nullptr)
        {
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        else if (auto *tool = qobject_cast<QToolButton *>(button))
        {
            const bool glyph = !tool->icon().isNull();
            const Qt::ToolButtonStyle style = tool->toolButtonStyle();
            // An icon-only tool button with an icon shows no text to check.
            if (glyph && style == Qt::ToolButtonIconOnly)
                return captions;
            // The room starts 2 pixels in from each side and 1 from top and bottom. The icon's
            // height or width (plus 4 spacing) is then taken from it, depending on where the text
            // sits.
            room = tool->rect().adjusted(2, 1, -2, -1);
            if (glyph && style == Qt::ToolButtonTextUnderIcon)
                room.setTop(room.top() + tool->iconSize().height());
            else if (glyph && style == Qt::ToolButtonTextBesideIcon)
                room.setLeft(room.left() + tool->iconSize().width() + 4);
        }
        else if (qobject_cast<QPushButton *>(button) != nullptr)
        {
            // Each side loses half the style's button margin plus the frame width. Other buttons
            // keep their whole rectangle, centred.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2 +
                               button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
            room = button->rect().adjusted(margin, 0, -margin, 0);
            if (!button->icon().isNull())
                room.setLeft(room.left() + button->iconSize().width() + 4);
        }
        captions.push_back(Place(button, window, text, room, alignment));
    }
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
    {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // The edit field's own text margins.
        const int room = field.width() - 4;
        // Every item is measured, not only the current one, since any of them may be chosen. Items
        // produce findings directly and no caption, so they never take part in the overlap tests.
        for (int i = 0; i < combo->count(); ++i)
        {
            const QString item = combo->itemText(i);
            const int needed = metrics.horizontalAdvance(item) + (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4);
            if (needed > room)
                findings.push_back(Name(combo) + ": item \"" + item.toStdString() + "\" needs " + std::to_string(needed) +
                                   " pixels, has " + std::to_string(room));
        }
    }
    return captions;
}

bool IsKitControl(const QWidget *widget)
{
    // Matched by class name through inherits, so subclasses count too. Only these kinds get the
    // sticks-out check.
    static const char *const classes[] = {"QLabel",        "QAbstractButton", "QComboBox",  "QLineEdit",  "QAbstractSlider",
                                          "TQORKnob",      "TQORFineKnob",    "TQORDoubleKnob", "TQORSwitch", "TQORSlider",
                                          "TQORMeter",     "TQORMeterScale",  "TQORLed",    "TQORPanel"};
    for (const char *name : classes)
        if (widget->inherits(name))
            return true;
    return false;
}

// Laid out by a framework container: its place is not the window's to choose.
bool ManagedByContainer(const QWidget *widget)
{
    // Any ancestor counts, not only the direct parent.
    for (const QObject *p = widget->parent(); p != nullptr; p = p->parent())
        if (qobject_cast<const QAbstractScrollArea *>(p) != nullptr || qobject_cast<const QToolBar *>(p) != nullptr ||
            qobject_cast<const QMdiArea *>(p) != nullptr)
            return true;
    return false;
}

// Whether glyphs lie under a control; a knob is round, and captions around it may sit in the
// corners of its square.
bool Covers(const QWidget *control, const QRect &place, const QRect &ink)
{
    if (!place.intersects(ink))
        return false;
    if (!control->inherits("TQORKnob") && !control->inherits("TQORFineKnob") && !control->inherits("TQORDoubleKnob"))
        return true;
    const QPointF centre = QRectF(place).center();
    const double radius = std::min(place.width(), place.height()) / 2.0;
    // Distance from the centre to the nearest point of the ink rectangle, 0 inside it. The +1 is
    // there because QRect's right and bottom are inclusive. For a 40x40 knob at 0,0 (centre 20,20,
    // radius 20), ink QRect(0,0,6,6) gives dx = dy = 14 and 392 < 400, so it is covered.
    // QRect(0,0,4,4) gives 16 and 512, so it is not covered.
    const double dx = std::max({double(ink.left()) - centre.x(), 0.0, centre.x() - double(ink.right() + 1)});
    const double dy = std::max({double(ink.top()) - centre.y(), 0.0, centre.y() - double(ink.bottom() + 1)});
    return dx * dx + dy * dy < radius * radius;
}

} // namespace

std::vector<std::string> Check(QWidget *window)
{
    std::vector<std::string> findings;
    std::vector<Caption> captions;
    std::vector<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>())
    {
        // Skips widgets that belong to another top-level window, such as a child dialog, and
        // widgets hidden in this window.
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        for (Caption &caption : CaptionsOf(widget, window, findings))
            captions.push_back(std::move(caption));
        // Geometry is in the parent's coordinates, so a control contained in its parent's rect is
        // uncut.
        if (IsKitControl(widget) && !ManagedByContainer(widget) && widget->parentWidget() != nullptr &&
            !widget->parentWidget()->rect().contains(widget->geometry()))
            findings.push_back(Name(widget) + " " + Describe(widget->geometry()) + " sticks out of " +
                               Name(widget->parentWidget()) + " " + Describe(widget->parentWidget()->rect()));
        const bool leaf = std::none_of(widget->children().cbegin(), widget->children().cend(),
                                       [&](const QObject *child)
                                       {
                                           const auto *w = qobject_cast<const QWidget *>(child);
                                           return w != nullptr && w->isVisibleTo(window);
                                       });
        // Only widgets without visible child widgets count as controls that can hide a caption.
        // Labels and panels never do, since captions are meant to sit on them.
        if (leaf && qobject_cast<QLabel *>(widget) == nullptr && qobject_cast<TQORPanel *>(widget) == nullptr)
            controls.push_back(widget);
    }

    for (const Caption &caption : captions)
    {
        const std::string what = Name(caption.widget) + " \"" + caption.text.toStdString() + "\"";
        const QRect own(caption.widget->mapTo(window, QPoint(0, 0)), caption.widget->size());
        // Width is judged against the room, but glyph height and position are judged against the
        // whole widget.
        if (caption.needed > caption.room.width() || !own.contains(caption.ink))
            findings.push_back(what + " needs " + std::to_string(caption.needed) + " pixels (glyphs " +
                               Describe(caption.ink) + "), has " + Describe(caption.room) + " in " + Describe(own));
        for (const Caption &other : captions)
            if (&other < &caption && other.widget != caption.widget &&
                other.ink.adjusted(-2, 0, 2, 0).intersects(caption.ink)) // less than two pixels apart
                findings.push_back(what + " runs into " + Name(other.widget) + " \"" + other.text.toStdString() + "\"");
        for (QWidget *control : controls)
        {
            // A caption cannot be hidden by its own widget, by a widget inside it, or by one that
            // holds it.
            if (control == caption.widget || control->isAncestorOf(caption.widget) || caption.widget->isAncestorOf(control))
                continue;
            const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
            if (Covers(control, place, caption.ink))
                findings.push_back(what + " lies under " + Name(control) + " " + Describe(place));
        }
    }
    // Windows without a title are named by class and object name instead.
    const std::string title = window->windowTitle().isEmpty() ? Name(window) : window->windowTitle().toStdString();
    for (std::string &finding : findings)
        finding = title + ": " + finding;
    return findings;
}

} // namespace TextFit
