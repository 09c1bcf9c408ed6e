#pragma once

#include "shell/XmlElement.h"

#include <QWidget>
#include <vector>

class QLabel;
class QTimer;
class QToolButton;
class TQORPanel;
class TQORSwitch;

// The base of every floating tool window: a borderless window that stays on top, with a skinned
// title bar (caption, show/hide switch, close button) above its main panel. It drags by its title,
// folds its main panel away, blinks its title when called up, remembers whether it is to be shown
// when its mode or a layout comes back, and has seven virtual operations through which the shell
// sizes, skins, saves and restores every tool window without knowing its class.
class TformGeneral : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TitleHeight = 21;
    // The caption's colour at rest. The skin's title bar is dark, so the resting caption is light.
    static const QColor TitleColour;

    // `owner` is the main window (the tool window stays above it, hides while it is minimised and
    // comes back with it); the caption is the window's title and the title bar's text.
    TformGeneral(QWidget *owner, const QString &caption);
    ~TformGeneral() override;

    // The virtual operations, in slot order.
    virtual void UpdateWidth();
    virtual void UpdateHeight();
    // The title bar's wallpaper "title", the close glyph "close" and the switch strip "showHide".
    virtual void ApplySkin();
    // Reads "panelMain", then "left" and "top" (in the stored frame, WindowPlacement::StoredFrame;
    // the place is fitted onto a screen), then "visible"
    // (into the remembered visibility; the window is not shown or hidden here). A missing key or a
    // position that is no integer throws XmlError.
    virtual void LoadWindowState(const XmlElement &element);
    // Writes "left", "top" (in the stored frame), "panelMain" and "visible".
    virtual void SaveWindowState(XmlElement element);
    virtual void LoadSettings(const XmlElement &element);
    virtual void SaveSettings(XmlElement element);

    // Shows the window when it is remembered as visible.
    void ShowIfRemembered();
    // Remembers the current visibility, then hides the window.
    void HideRemembering();
    // Unfolds the window, moves it wholly onto its screen, shows it and blinks its title. A window
    // never placed opens in the owner's client area, cascading from its corner: one step further
    // for each place that another tool window already holds there.
    void ShowAndFlash();
    // Places the window at (left, top) relative to the owner's client area, within it and wholly
    // on a screen: where a new window opens.
    void PlaceInOwnerClientArea(int left, int top);
    // Places the window at a screen position (the frame's), as laid out.
    void PlaceAt(QPoint position);

    // The offset between two places of the cascade.
    static constexpr int CascadeStep = 24;

    // One blink step of the title: white on an even count, black on an odd one. From 6 the title
    // shows white, black, white, black, white, black, 300 ms each; the step after the last one
    // gives the caption its resting colour back and stops the timer (black would not read on the
    // dark title bar).
    void timerTimer();

    bool rememberedVisible = false;
    int blinkCount = 0;
    // The descendant's panel heights and widths, taken when it is built.
    std::vector<int> panelHeights;
    std::vector<int> panelWidths;

    TQORPanel *panelTitle;
    QToolButton *buttonClose;
    QLabel *label;
    TQORSwitch *switchShowHide;
    TQORPanel *panelMain;
    QTimer *timer;

protected:
    // The height the descendants' UpdateHeight gives: the title's (panelHeights[0]) plus the main
    // panel's (panelHeights[1]) while it is unfolded. Nothing before both heights are known.
    void FitHeightToPanels();

    void FormCreate();
    void FormShow();
    void FormClose();
    void buttonCloseClick();
    void switchShowHideOn();
    void switchShowHideOff();
    // A double click on the title bar folds or unfolds the window while its switch is enabled.
    void panelTitleMouseDown(bool doubleClick);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayOutTitle();
    void CascadeInOwnerClientArea();
    // The owner was minimised or came back: a visible window hides with it, and a window hidden
    // so comes back with it.
    void OwnerStateChanged();

    // Whether the window has a place of its own: read from a stored state, placed, or shown.
    bool placed = false;
    // Hidden because the owner was minimised; shown again when it comes back.
    bool hiddenWithOwner = false;
};
