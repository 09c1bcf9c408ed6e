/*
 * A frameless, always-on-top tool window with a skinned title bar (caption, fold switch, close
 * button) above one main panel, all laid out by hand in LayOutTitle. The fold switch shows or
 * hides the main panel and then calls UpdateHeight, which is empty here. Closing only hides the
 * window. rememberedVisible records whether the window should return; it is set on show, cleared
 * on close, and saved in XML with the position and fold state. A filter on the owner hides the
 * window while the owner is minimised and shows it again on restore, and ShowAndFlash places,
 * raises and blinks the window.
 */
#include "shell/TformGeneral.h"

#include "shell/TSkinBitmaps.h"
#include "shell/WindowPlacement.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace
{

constexpr int ButtonSize = 16;
constexpr int ButtonMargin = 3;
constexpr int BlinkIntervalMs = 300;

void SetTitleColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// The resting caption colour, which the blink timer restores when it ends.
const QColor TformGeneral::TitleColour(0xB4, 0xBC, 0xC6);

// Every child gets this window or the title panel as Qt parent, so Qt deletes them with the
// window.
TformGeneral::TformGeneral(QWidget *owner, const QString &caption)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      panelTitle(new TQORPanel(this)), buttonClose(new QToolButton(panelTitle)),
      label(new QLabel(panelTitle)), switchShowHide(new TQORSwitch(panelTitle)),
      panelMain(new TQORPanel(this)), timer(new QTimer(this))
{
    setWindowTitle(caption);
    // A closed window must survive, because it is shown again later.
    setAttribute(Qt::WA_DeleteOnClose, false);

    panelTitle->setObjectName("panelTitle");
    panelTitle->SetPanelStyle(psTitleBar);
    panelTitle->Loaded();
    panelTitle->installEventFilter(this);

    QFont bold = label->font();
    bold.setBold(true);
    label->setObjectName("label");
    label->setFont(bold);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    SetTitleColour(label, TitleColour);

    buttonClose->setObjectName("buttonClose");
    buttonClose->setAutoRaise(true);
    buttonClose->setFocusPolicy(Qt::NoFocus);
    buttonClose->setToolTip("Close");
    buttonClose->setStyleSheet("QToolButton { border: none; padding: 0px; background: transparent; }");
    buttonClose->setIconSize(QSize(ButtonSize, ButtonSize));
    connect(buttonClose, &QToolButton::clicked, this, &TformGeneral::buttonCloseClick);

    switchShowHide->setObjectName("switchShowHide");
    switchShowHide->resize(ButtonSize, ButtonSize);
    switchShowHide->setToolTip("Fold");
    // Starts unfolded, matching the visible main panel.
    switchShowHide->SetStateOn(true);
    switchShowHide->Loaded();
    connect(switchShowHide, &TQORSwitch::OnOn, this, &TformGeneral::switchShowHideOn);
    connect(switchShowHide, &TQORSwitch::OnOff, this, &TformGeneral::switchShowHideOff);

    panelMain->setObjectName("panelMain");
    panelMain->SetPanelStyle(psPanel);
    panelMain->SetPanelEdges(peLeft | peTop | peRight | peBottom);
    panelMain->Loaded();

    timer->setInterval(BlinkIntervalMs);
    connect(timer, &QTimer::timeout, this, &TformGeneral::timerTimer);

    // Only a starting size; LayOutTitle fits the children to any later size through resizeEvent.
    resize(200, TitleHeight + 100);
    // Watching the owner lets eventFilter follow its minimise and restore.
    if (owner != nullptr)
        owner->installEventFilter(this);
    FormCreate();
}

TformGeneral::~TformGeneral() = default;

void TformGeneral::FormCreate()
{
    label->setText(windowTitle());
    LayOutTitle();
}

// Empty here; it is called after every fold change and on load.
void TformGeneral::UpdateWidth() {}

void TformGeneral::UpdateHeight() {}

void TformGeneral::FitHeightToPanels()
{
    // Needs the title's and the main panel's heights. Heights 20 and 150 give 170 unfolded and 20
    // folded; with fewer than two entries nothing changes.
    if (panelHeights.size() < 2)
        return;
    setFixedHeight(panelHeights[0] + (panelMain->isHidden() ? 0 : panelHeights[1]));
}

void TformGeneral::ApplySkin()
{
    panelTitle->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"title"));
    buttonClose->setIcon(QIcon(QPixmap::fromImage(SkinBitmaps->Bitmap(u"close"))));
    switchShowHide->SetSwitchBitmap(SkinBitmaps->Bitmap(u"showHide"));
}

void TformGeneral::LoadWindowState(const XmlElement &element)
{
    // Any text but "yes" leaves the main panel folded.
    const bool unfolded = element.ReadText("panelMain") == "yes";
    panelMain->setVisible(unfolded);
    switchShowHide->SetStateOn(unfolded);
    UpdateHeight();
    const QPoint shift = WindowPlacement::StoredFrame::Shift();
    // Stored positions are frame positions; the shift turns them into widget positions, and
    // SaveWindowState subtracts it again. The sum is done in long long so a huge stored value
    // cannot overflow int.
    const long long x = element.ReadInt("left") + static_cast<long long>(shift.x());
    const long long y = element.ReadInt("top") + static_cast<long long>(shift.y());
    // A stored place may be off every screen (a monitor unplugged, a hostile file).
    move(WindowPlacement::FitBounds(this, x, y, width(), height()).topLeft());
    // A loaded place counts as placed, so ShowAndFlash keeps it instead of cascading.
    placed = true;
    // Only remembered here; ShowIfRemembered shows the window later.
    rememberedVisible = element.ReadYesNo("visible");
}

void TformGeneral::SaveWindowState(XmlElement element)
{
    const QPoint shift = WindowPlacement::StoredFrame::Shift();
    element.AddInt("left", x() - shift.x());
    element.AddInt("top", y() - shift.y());
    element.AddYesNo("panelMain", !panelMain->isHidden());
    element.AddYesNo("visible", rememberedVisible);
}

// No settings of their own at this level.
void TformGeneral::LoadSettings(const XmlElement &) {}

void TformGeneral::SaveSettings(XmlElement) {}

void TformGeneral::ShowIfRemembered()
{
    if (rememberedVisible)
        show();
}

void TformGeneral::HideRemembering()
{
    // A window hidden because its owner was minimised still counts as visible, so it is remembered
    // as open.
    rememberedVisible = isVisible() || hiddenWithOwner;
    hiddenWithOwner = false;
    hide();
}

void TformGeneral::ShowAndFlash()
{
    switchShowHide->SetStateOn(true);
    // A placed window is pulled back onto a screen; an unplaced one takes the next free cascade
    // place.
    if (placed)
        move(WindowPlacement::FitBounds(this, x(), y(), width(), height()).topLeft());
    else
        CascadeInOwnerClientArea();
    show();
    raise();
    // The ticks run 300 ms apart. Counts 6 down to 1 alternate white and black, starting with
    // white because 6 is even. The seventh tick restores TitleColour and stops the timer.
    blinkCount = 6;
    timer->start();
}

void TformGeneral::PlaceInOwnerClientArea(int left, int top)
{
    const QWidget *owner = parentWidget();
    const QRect client = owner != nullptr ? WindowPlacement::ClientArea(owner) : QRect();
    // The size passed includes FrameExtra, so the window's frame is counted when fitting into the
    // client area.
    move(WindowPlacement::PlaceInClientArea(left, top, size() + WindowPlacement::FrameExtra(this), client));
    placed = true;
}

void TformGeneral::PlaceAt(QPoint position)
{
    move(position);
    placed = true;
}

void TformGeneral::CascadeInOwnerClientArea()
{
    std::vector<QPoint> taken;
    // Only other visible windows of this class count as taken, and only by their exact top-left
    // position.
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && qobject_cast<const TformGeneral *>(window) != nullptr)
            taken.push_back(window->pos());
    // Within the client area the places may come to an end at its far corner: the last one then.
    constexpr int MaxSteps = 16;
    // Tries offsets 0, CascadeStep, 2 * CascadeStep and so on, up to 16 places. If all are taken,
    // the window stays at the last one tried.
    for (int step = 0; step < MaxSteps; ++step)
    {
        PlaceInOwnerClientArea(step * CascadeStep, step * CascadeStep);
        if (std::find(taken.begin(), taken.end(), pos()) == taken.end())
            return;
    }
}

void TformGeneral::OwnerStateChanged()
{
    const QWidget *owner = parentWidget();
    if (owner == nullptr)
        return;
    if (owner->isMinimized())
    {
        // Only a visible window is flagged, so one the operator had hidden stays hidden when the
        // owner is restored.
        if (isVisible())
        {
            hiddenWithOwner = true;
            hide();
        }
        return;
    }
    // On a non-minimised owner state, only windows hidden by the minimise come back.
    if (!hiddenWithOwner)
        return;
    hiddenWithOwner = false;
    // The window system may have minimised the window along with its owner.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void TformGeneral::timerTimer()
{
    if (blinkCount <= 0)
    {
        SetTitleColour(label, TitleColour);
        timer->stop();
        return;
    }
    SetTitleColour(label, blinkCount % 2 == 0 ? Qt::white : Qt::black);
    --blinkCount;
}

void TformGeneral::FormShow()
{
    // Reached from showEvent, so any show, including ShowIfRemembered, marks the window to return
    // next time.
    rememberedVisible = true;
}

void TformGeneral::FormClose()
{
    rememberedVisible = false;
    // Clearing the flag keeps a later owner restore from reopening a window the operator closed.
    hiddenWithOwner = false;
}

void TformGeneral::buttonCloseClick()
{
    close();
}

void TformGeneral::switchShowHideOn()
{
    panelMain->show();
    UpdateHeight();
}

void TformGeneral::switchShowHideOff()
{
    panelMain->hide();
    UpdateHeight();
}

void TformGeneral::panelTitleMouseDown(bool doubleClick)
{
    // A disabled fold switch also blocks folding by a double click on the title.
    if (doubleClick && switchShowHide->isEnabled())
        switchShowHide->SetStateOn(!switchShowHide->StateOn());
}

void TformGeneral::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Any show, from wherever it comes, counts as placed, so later ShowAndFlash calls keep the
    // position.
    placed = true;
    FormShow();
}

void TformGeneral::closeEvent(QCloseEvent *event)
{
    // Closing only hides a tool window.
    event->accept();
    FormClose();
}

void TformGeneral::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Children are positioned by hand, so each resize must lay them out again.
    LayOutTitle();
}

bool TformGeneral::eventFilter(QObject *watched, QEvent *event)
{
    // Only the owner's window-state changes are followed; other events pass through unchanged.
    if (watched == parentWidget() && event->type() == QEvent::WindowStateChange)
        OwnerStateChanged();
    // Double clicks on the caption reach the title panel too: the label does not take them.
    if (watched == panelTitle && event->type() == QEvent::MouseButtonDblClick)
        panelTitleMouseDown(true);
    return QWidget::eventFilter(watched, event);
}

void TformGeneral::LayOutTitle()
{
    const int w = width();
    panelTitle->setGeometry(0, 0, w, TitleHeight);
    // Centres the 16-pixel buttons vertically in the title bar.
    const int top = (TitleHeight - ButtonSize) / 2;
    // Measured from the right edge. A width of 200 puts the close button at x 181 and the fold
    // switch at x 162.
    buttonClose->setGeometry(w - ButtonMargin - ButtonSize, top, ButtonSize, ButtonSize);
    switchShowHide->setGeometry(w - 2 * (ButtonMargin + ButtonSize), top, ButtonSize, ButtonSize);
    // The caption starts at 10 and stops 4 pixels short of the switch; width 200 gives 200 - 10 -
    // 38 - 4 = 148. The max keeps a narrow window from giving a negative width.
    label->setGeometry(10, 0, std::max(0, w - 10 - 2 * (ButtonMargin + ButtonSize) - 4), TitleHeight);
    // The main panel fills everything below the title bar; a window shorter than the title gives
    // it height 0.
    panelMain->setGeometry(0, TitleHeight, w, std::max(0, height() - TitleHeight));
}
