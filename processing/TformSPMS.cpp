#include "processing/TformSPMS.h"

#include "processing/TSPMSRoom.h"
#include "processing/TSPMSSettings.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <QTimer>

TformSPMS *formSPMS = nullptr;

namespace
{

// Draws the inputs, the six outputs and their buses in the setup's colours.
class SetupCanvas : public QWidget
{
public:
    SetupCanvas()
    {
        setMinimumSize(400, 400);
        auto *refresh = new QTimer(this);
        connect(refresh, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        refresh->start(250);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        std::int32_t colors[4] = {0, 16777215, 0, 255};
        if (SPMSRoom != nullptr)
            SPMSRoom->GetColors(colors[0], colors[1], colors[2], colors[3]);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), ColourValue::ToQColor(colors[0]));
        const QRectF room = QRectF(rect()).adjusted(20, 20, -20, -20);
        painter.fillRect(room, ColourValue::ToQColor(colors[1]));
        const double top = room.top() + room.height() / 4.0;
        const double bottom = room.top() + room.height() * 3.0 / 4.0;
        painter.setPen(QPen(ColourValue::ToQColor(colors[2]), 1.5));
        painter.drawLine(QPointF(room.left() + 20, top), QPointF(room.right() - 20, top));
        painter.setPen(QPen(ColourValue::ToQColor(colors[3]), 1.5));
        painter.drawLine(QPointF(room.left() + 20, bottom), QPointF(room.right() - 20, bottom));
        painter.setPen(QPen(ColourValue::ToQColor(colors[2]), 1.0));
        for (int k = 0; k < 6; ++k)
        {
            const double x = room.left() + room.width() * (k + 1) / 7.0;
            painter.drawEllipse(QPointF(x, bottom), 5, 5);
        }
        painter.setPen(QColor(0x80, 0x88, 0x90));
        painter.drawText(room.adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignVCenter,
                         "The stereo setup is not available in this version");
    }
};

} // namespace

TformSPMS::TformSPMS(QMdiArea *owner) : ViewWindow(owner, "Stereo Setup")
{
    setObjectName("formSPMS");
    setWidget(new SetupCanvas());
    if (SPMSRoom == nullptr)
        SPMSRoom = new TSPMSRoom();
    SPMSRoom->SetCanvas(widget());
    const TSPMSSettings &s = *settingsSPMS;
    Place(s.left, s.top, s.width, s.height, s.windowState);
    SPMSRoom->SetColors(s.colorBackground, s.colorRoom, s.colorLine, s.colorLineActive);
}

TformSPMS::~TformSPMS()
{
    TSPMSSettings &s = *settingsSPMS;
    StoreState(s.windowState, s.left, s.top, s.width, s.height);
    SPMSRoom->GetColors(s.colorBackground, s.colorRoom, s.colorLine, s.colorLineActive);
    if (SPMSRoom->GetCanvas() == widget())
        SPMSRoom->SetCanvas(nullptr);
    formSPMS = nullptr;
}
