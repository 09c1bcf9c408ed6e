/*
 * Builds the fixed-width "Monitor" tool window: two bold captions and two load displays placed on
 * the inherited panelMain, one row for the host and one for the DSP. The constructor creates the
 * widgets through the helpers below, then FormCreate sizes the window from a title panel and a
 * 58-pixel main panel. ApplySkin adds the skin's "panel" bitmap behind them.
 */
#include "shell/TformMonitor.h"

#include "shell/TSkinBitmaps.h"
#include "widgets/TQORCPUMonitor.h"
#include "widgets/TQORPanel.h"

#include <QLabel>

TformMonitor *formMonitor = nullptr;

namespace
{

constexpr int MainWidth = 160;
constexpr int MainHeight = 58;

// Host displays refresh every 500 ms and show CPU usage; the others refresh every 100 ms without
// it. Loaded() comes last, after every setting is made.
TQORCPUMonitor *LoadDisplay(QWidget *panel, int top, bool host)
{
    auto *display = new TQORCPUMonitor(panel);
    display->move(46, top);
    display->SetColor(QColor(0x00, 0xff, 0x00));
    display->SetWarningColor(QColor(0xff, 0x00, 0x00));
    display->SetWarningValue(80);
    display->SetRefreshInterval(host ? 500 : 100);
    display->SetShowCPUUsage(host);
    display->Loaded();
    return display;
}

QLabel *Caption(QWidget *panel, const QString &text, int top)
{
    auto *label = new QLabel(text, panel);
    // 12 + 34 = 46, so the caption ends where its display starts, one pixel higher than the
    // display's top.
    label->setGeometry(12, top - 1, 34, 17);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe4, 0xe8));
    label->setPalette(palette);
    return label;
}

} // namespace

// panelMain is built by the base constructor, which runs before these initialisers.
TformMonitor::TformMonitor(QWidget *owner)
    : TformGeneral(owner, "Monitor"), labelCPU(Caption(panelMain, "CPU:", 12)),
      labelDSP(Caption(panelMain, "DSP:", 33)), QORCPUMonitor1(LoadDisplay(panelMain, 12, true)),
      monitorDSP(LoadDisplay(panelMain, 33, false))
{
    setObjectName("formMonitor");
    QORCPUMonitor1->setObjectName("QORCPUMonitor1");
    monitorDSP->setObjectName("monitorDSP");
    FormCreate();
}

TformMonitor::~TformMonitor()
{
    FormDestroy();
}

void TformMonitor::FormCreate()
{
    TformGeneral::FormCreate();
    // The panel lists are filled before UpdateHeight is called.
    panelHeights = {TitleHeight, MainHeight};
    panelWidths = {MainWidth};
    setFixedWidth(MainWidth);
    UpdateHeight();
}

void TformMonitor::FormDestroy()
{
    panelHeights.clear();
}

void TformMonitor::UpdateHeight()
{
    FitHeightToPanels();
}

void TformMonitor::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
}
