/*
 * Gives a tool window its caption, size and main panel without the window's real work. The panel
 * shows a grey notice, and AddMeter and AddLed can place live indicators on it. Settings are
 * preserved rather than interpreted. LoadSettings and LoadWindowState keep what was read, and the
 * Save methods write it back. The window's own state keys are handled by the window state, not by
 * the settings.
 */
#include "shell/TformStandIn.h"

#include "shell/TSkinBitmaps.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORPanel.h"

#include <QLabel>
#include <QVBoxLayout>

TformStandIn::TformStandIn(QWidget *owner, const QString &caption, QSize mainSize,
                           std::initializer_list<std::string_view> ownStateKeys)
    : TformGeneral(owner, caption), notice(new QLabel(panelMain))
{
    for (std::string_view key : ownStateKeys)
        stateKeys.emplace_back(key);
    // Two panel heights, for the title and the main panel, and one width. FitHeightToPanels in
    // UpdateHeight builds the window height from these.
    panelHeights = {TitleHeight, mainSize.height()};
    panelWidths = {mainSize.width()};
    notice->setObjectName("notice");
    notice->setText("not available in this version");
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, QColor(0x8a, 0x94, 0x9e));
    notice->setPalette(palette);
    auto *layout = new QVBoxLayout(panelMain);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(notice);
    setFixedWidth(mainSize.width());
    UpdateHeight();
}

namespace
{

QLabel *AddCaption(QWidget *panel, const QString &text, const QRect &bounds, Qt::Alignment alignment)
{
    auto *caption = new QLabel(text, panel);
    caption->setGeometry(bounds);
    caption->setAlignment(alignment);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc8, 0xce, 0xd4));
    caption->setPalette(palette);
    return caption;
}

} // namespace

TQORMeter *TformStandIn::AddMeter(const QString &caption, QPoint topLeft, int height)
{
    auto *meter = new TQORMeter(panelMain);
    meter->setGeometry(topLeft.x(), topLeft.y(), 14, height);
    meter->SetNumberOfRectangles(12);
    meter->SetErrorRectanglesNumber(2);
    meter->SetWarningRectanglesNumber(2);
    meter->SetIncrementValue(4);
    meter->SetDecrementValue(1);
    meter->SetPeakTime(1000);
    meter->Loaded();
    // The caption is 38 px wide and starts 12 px left of the 14 px meter. Both are centred on x +
    // 7, and the caption sits 2 px below the meter.
    AddCaption(panelMain, caption, QRect(topLeft.x() - 12, topLeft.y() + height + 2, 38, 16),
               Qt::AlignCenter);
    return meter;
}

TQORLed *TformStandIn::AddLed(const QString &caption, QPoint topLeft)
{
    auto *led = new TQORLed(panelMain);
    led->move(topLeft);
    led->SetAutoOff(true);
    led->SetAutoOffInterval(500);
    led->Loaded();
    // The caption starts 22 px right of the lamp's top-left corner and is left-aligned in a 60 by
    // 20 box.
    AddCaption(panelMain, caption, QRect(topLeft.x() + 22, topLeft.y(), 60, 20),
               Qt::AlignLeft | Qt::AlignVCenter);
    return led;
}

void TformStandIn::UpdateHeight()
{
    FitHeightToPanels();
}

void TformStandIn::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
}

void TformStandIn::LoadWindowState(const XmlElement &element)
{
    TformGeneral::LoadWindowState(element);
    keptState.KeepNamed(element, stateKeys);
}

void TformStandIn::SaveWindowState(XmlElement element)
{
    TformGeneral::SaveWindowState(element);
    // With nothing kept, each own state key is written as yes.
    if (keptState.IsEmpty())
        for (const std::string &key : stateKeys)
            element.AddYesNo(key, true);
    keptState.WriteInto(element);
}

void TformStandIn::LoadSettings(const XmlElement &element)
{
    // The base class and the window state own these names, so they are listed to keep them out of
    // the settings copy and avoid writing them twice.
    std::vector<std::string> skip = {"left", "top", "panelMain", "visible"};
    skip.insert(skip.end(), stateKeys.begin(), stateKeys.end());
    kept.Keep(element, skip);
}

void TformStandIn::SaveSettings(XmlElement element)
{
    // The base class is not called: the kept copy alone is written back.
    kept.WriteInto(element);
}
