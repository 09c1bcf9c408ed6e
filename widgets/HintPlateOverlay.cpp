/*
 * Shows a hint plate on a child of the control's parent, sized by HintPlateSize and painted with
 * DrawHintPlate. ShowText moves and shows it and restarts a single-shot timer whose timeout hides
 * it. The plate therefore stays up until ShowTime ms pass without a new call.
 */
#include "widgets/HintPlateOverlay.h"

#include "widgets/HintPlate.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

HintPlateOverlay::HintPlateOverlay(QWidget *control)
    : QWidget(control->parentWidget()), control(control), hideTimer(new QTimer(this))
{
    hideTimer->setSingleShot(true);
    hideTimer->setInterval(ShowTime);
    connect(hideTimer, &QTimer::timeout, this, &QWidget::hide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void HintPlateOverlay::ShowText(const QString &value)
{
    if (value.isEmpty() || parentWidget() == nullptr)
    {
        text.clear();
        hideTimer->stop();
        hide();
        return;
    }
    // The timer restarts before the same-text check, so a repeated value keeps the plate on screen
    // without laying it out again.
    hideTimer->start();
    if (value == text && isVisible())
        return;
    text = value;
    const QSize size = HintPlateSize(control->font(), text);
    const QRect room = parentWidget()->rect();
    // The position is clamped into the parent: with a parent 200 wide, a plate 60 wide and the
    // control at x 170, left is min(170, 140) = 140.
    const int left = std::max(0, std::min(control->x(), room.width() - size.width()));
    const int top = std::max(0, std::min(control->y(), room.height() - size.height()));
    setFont(control->font());
    setGeometry(left, top, size.width(), size.height());
    raise();
    show();
    update();
}

void HintPlateOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawHintPlate(painter, font(), text);
}
