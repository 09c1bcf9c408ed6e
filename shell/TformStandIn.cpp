#include "shell/TformStandIn.h"

#include "shell/TSkinBitmaps.h"
#include "widgets/TQORPanel.h"

#include <QLabel>
#include <QVBoxLayout>

TformStandIn::TformStandIn(QWidget *owner, const QString &caption, QSize mainSize,
                           std::initializer_list<std::string_view> ownStateKeys)
    : TformGeneral(owner, caption), notice(new QLabel(panelMain))
{
    for (std::string_view key : ownStateKeys)
        stateKeys.emplace_back(key);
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

void TformStandIn::UpdateHeight()
{
    setFixedHeight(panelHeights[0] + (panelMain->isHidden() ? 0 : panelHeights[1]));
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
    if (keptState.IsEmpty())
        for (const std::string &key : stateKeys)
            element.AddYesNo(key, true);
    keptState.WriteInto(element);
}

void TformStandIn::LoadSettings(const XmlElement &element)
{
    std::vector<std::string> skip = {"left", "top", "panelMain", "visible"};
    skip.insert(skip.end(), stateKeys.begin(), stateKeys.end());
    kept.Keep(element, skip);
}

void TformStandIn::SaveSettings(XmlElement element)
{
    kept.WriteInto(element);
}
