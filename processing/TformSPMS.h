#pragma once

#include "shell/ViewWindow.h"
#include "shell/XmlElement.h"

#include <QPoint>

class QAction;
class QMenu;
class QTimer;
class QToolBar;

// The stereo mode's view window "Stereo Setup", a child of the main window's document area: the
// schematic of the stereo setup under a tool bar. It creates the stereo setup when there is
// none, takes its place, state and colours from the stored view settings and gives them back
// when it is destroyed. Presses, drags and double clicks go to the schematic; a right click opens
// the pop-up menu of what lies under the pointer; a 40 ms timer composes the picture.
class TformSPMS : public ViewWindow
{
    Q_OBJECT

public:
    explicit TformSPMS(QMdiArea *owner);
    ~TformSPMS() override;

    QWidget *Canvas() const { return canvas; }

    // The tool buttons by the free ways, and the main window's system items.
    void UpdateControls();
    void UpdateToolButtons();
    void UpdateSystemMenu();
    // Opens the window of what the last double click or pop-up found: the input mixer, a
    // system's editor or the output mixer.
    void ShowHitWindow();

    // The preset writer and reader: the stereo setup and the input mixer in one element. The
    // reader checks the whole preset before anything changes.
    static void WritePreset(XmlElement preset);
    static void ReadPreset(const XmlElement &preset);

    // Handlers.
    void FormPaint();
    void FormResize();
    void Timer1Timer();
    void FormMouseDown(int x, int y, bool doubleClick);
    void FormMouseMove(int x, int y);
    void FormMouseUp();
    void PopupMenuPopup(QPoint at);
    void tbS1Click();
    void tbS2Click();
    void tbS3Click();
    void Insert1Click();
    void Insert2Click();
    void Insert3Click();
    void CopyClick();
    void ComplementaryClick();
    void DeleteClick();
    void ToolButton3Click();
    void SettingsClick();
    void PresetsClick();

    QToolBar *ToolBar1;
    QAction *ToolButton3;
    QAction *ToolButton1;
    QAction *tbS1;
    QAction *tbS2;
    QAction *tbS3;
    QMenu *PopupMenu;
    QAction *New1;
    QAction *Presets;
    QAction *Settings;
    QAction *Delete;
    QAction *Insert1;
    QAction *Insert2;
    QAction *Insert3;
    QAction *Copy;
    QAction *Complementary;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *canvas;
    int hitKind = 0;
    int hitIndex = 0;
    QPoint popupPoint;
};

extern TformSPMS *formSPMS;
