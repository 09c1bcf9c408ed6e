#pragma once

#include "shell/TformGeneral.h"
#include "shell/XmlFragment.h"

#include <initializer_list>
#include <string_view>

class QLabel;
class TQORLed;
class TQORMeter;

// Stand-in base of the tool windows whose own work has not landed yet: a TformGeneral with the
// window's caption and size and an empty skinned main panel that says the window is not available
// yet. It keeps its settings element as it was read and writes it back unchanged, so start-up,
// layouts, menus and settings.xml work end to end until the real window replaces it.
class TformStandIn : public TformGeneral
{
    Q_OBJECT

public:
    // `mainSize` is the size of the main panel; `stateKeys` names the window's own window-state
    // keys besides those of the base, which the window state reads and writes.
    TformStandIn(QWidget *owner, const QString &caption, QSize mainSize,
                 std::initializer_list<std::string_view> stateKeys = {});

    void UpdateHeight() override;
    void ApplySkin() override;
    void LoadWindowState(const XmlElement &element) override;
    void SaveWindowState(XmlElement element) override;
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

protected:
    // A level meter with its caption below it, or an indicator lamp with its caption to its right,
    // on the main panel: the controls that the connection drives on a window not built yet.
    TQORMeter *AddMeter(const QString &caption, QPoint topLeft, int height);
    TQORLed *AddLed(const QString &caption, QPoint topLeft);

    QLabel *notice;

private:
    std::vector<std::string> stateKeys;
    XmlFragment kept;
    XmlFragment keptState;
};
