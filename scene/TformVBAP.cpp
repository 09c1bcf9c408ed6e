#include "scene/TformVBAP.h"

#include "scene/TVBAPSettings.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <QTimer>

TformVBAP *formVBAP = nullptr;

namespace
{

// Draws the room, the two sources and the listener in the scene's colours.
class LayoutCanvas : public QWidget
{
public:
    LayoutCanvas()
    {
        auto *refresh = new QTimer(this);
        connect(refresh, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        refresh->start(250);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        std::int32_t colours[5] = {0x000000, 0xFFFFFF, 0x0000FF, 0x008000, 0xFF00FF};
        if (virtualRoom != nullptr)
            virtualRoom->GetColours(colours[0], colours[1], colours[2], colours[3], colours[4]);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), ColourValue::ToQColor(colours[0]));
        const int side = std::max(0, std::min(width(), height()) - 60);
        const QRectF room(QPointF((width() - side) / 2.0, (height() - side) / 2.0), QSizeF(side, side));
        painter.fillRect(room, ColourValue::ToQColor(colours[1]));
        const QPointF centre = room.center();
        const double r = side / 3.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColourValue::ToQColor(colours[2]));
        painter.drawEllipse(centre + QPointF(-r * 0.6, -r * 0.8), 8, 8);
        painter.setBrush(ColourValue::ToQColor(colours[3]));
        painter.drawEllipse(centre + QPointF(r * 0.6, -r * 0.8), 8, 8);
        painter.setBrush(ColourValue::ToQColor(colours[4]));
        QPolygonF arrow;
        arrow << centre + QPointF(0, -12) << centre + QPointF(9, 9) << centre + QPointF(0, 4)
              << centre + QPointF(-9, 9);
        painter.setPen(QPen(ColourValue::ToQColor(colours[0]), 1));
        painter.drawPolygon(arrow);
        painter.setPen(QColor(0x80, 0x88, 0x90));
        painter.drawText(room.adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignBottom,
                         "The virtual layout is not available in this version");
    }
};

} // namespace

TformVBAP::TformVBAP(QMdiArea *owner) : ViewWindow(owner, "Virtual Layout")
{
    setObjectName("formVBAP");
    setWidget(new LayoutCanvas());
    if (virtualRoom == nullptr)
        virtualRoom = new TVirtualRoom();
    const TVBAPSettings &s = *settingsVBAP;
    virtualRoom->SetColours(s.colorBackground, s.colorRoom, s.colorSource1, s.colorSource2, s.colorListener);
    virtualRoom->GetListener()->SetFollowPath(s.followPath);
    virtualRoom->SetFriction(s.friction);
    Place(s.left, s.top, s.width, s.height, s.windowState);
    sceneTimer.Start();
}

TformVBAP::~TformVBAP()
{
    sceneTimer.Stop();
    TVBAPSettings &s = *settingsVBAP;
    StoreState(s.windowState, s.left, s.top, s.width, s.height);
    virtualRoom->GetColours(s.colorBackground, s.colorRoom, s.colorSource1, s.colorSource2, s.colorListener);
    s.followPath = virtualRoom->GetListener()->GetFollowPath();
    s.friction = virtualRoom->GetFriction();
    if (virtualRoom->GetCanvas() == widget())
        virtualRoom->SetCanvas(nullptr);
    formVBAP = nullptr;
}
