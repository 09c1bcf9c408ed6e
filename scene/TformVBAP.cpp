/*
 * Builds the "Virtual Layout" view window: a canvas that passes its paint, resize, mouse and key
 * events to the window, above a status bar of seven label panels that show the three joysticks.
 * The constructor attaches the shared scene to the canvas, creating the scene if there is none. It
 * copies colours, follow-path and friction from the VBAP settings, then starts a 25 ms repaint
 * timer and the scene tick. The destructor stops both before writing the scene's colours,
 * follow-path, friction and the window's placement back to those settings. The handlers leave the
 * scene alone when there is none.
 */
#include "scene/TformVBAP.h"

#include "motion/TJoystick.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualObject.h"
#include "scene/TVirtualRoom.h"
#include "shell/TSkinBitmaps.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

TformVBAP *formVBAP = nullptr;

namespace
{

// Widths of the seven status-bar panels, indexed like panels: three caption/name pairs, then the
// last panel.
constexpr int kPanelWidths[7] = {70, 70, 70, 70, 70, 70, 50};

// The client area above the status bar: hands its events to the window's handlers.
class LayoutCanvas final : public QWidget
{
public:
    // Keeps a reference to the form, which owns the canvas through its client widget, so the form
    // outlives it.
    explicit LayoutCanvas(TformVBAP &form) : form(form)
    {
        setObjectName("layoutCanvas");
        // Qt does not erase the background of an opaque widget, so FormPaint must cover the whole
        // region, and it does, even without a scene.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves arrive with no button held, so SetCursorKind can change the cursor as the pointer
        // hovers over objects.
        setMouseTracking(true);
        // Keyboard focus lets the arrow keys reach keyPressEvent; the client widget hands its
        // focus here.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(40, 30);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        form.FormPaint(painter, event->region());
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        form.FormResize();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        form.FormMouseDown(at.x(), at.y(), false);
    }
    // A double click reaches the scene as press, release, then a press flagged doubleClick,
    // because this override replaces the base handler that would report a plain press.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        form.FormMouseDown(at.x(), at.y(), true);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        form.FormMouseMove(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent *) override { form.FormMouseUp(); }
    void keyPressEvent(QKeyEvent *event) override { form.FormKeyDown(event->key()); }

private:
    TformVBAP &form;
};

// Any n other than 1 or 2 yields the third joystick; the result may be null, which
// UpdateJoystickPanels checks.
TJoystick *Joystick(int n)
{
    return n == 1 ? Joysticks::j1 : n == 2 ? Joysticks::j2 : Joysticks::j3;
}

} // namespace

TformVBAP::TformVBAP(QMdiArea *owner, std::shared_ptr<SteadyClock> tickClock)
    : ViewWindow(owner, "Virtual Layout"), sceneTimer({}, std::move(tickClock))
{
    setObjectName("formVBAP");
    auto *client = new QWidget();
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    canvas = new LayoutCanvas(*this);
    layout->addWidget(canvas, 1);
    sb = new QStatusBar();
    sb->setObjectName("sb");
    sb->setSizeGripEnabled(false);
    // Panel i takes kPanelWidths[i]; panels 0 to 5 are centred, the last one is left-aligned.
    for (std::size_t i = 0; i < panels.size(); ++i)
    {
        auto *panel = new QLabel();
        panel->setFixedWidth(kPanelWidths[i]);
        // The captions of panels 0, 2 and 4 stand without a bevel; the names and the last panel
        // in a sunken one.
        const bool caption = i % 2 == 0 && i < 6;
        panel->setAlignment(i < 6 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        panel->setFrameStyle(caption || i == 6 ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
        if (caption)
            panel->setText(QString("Joystick %1:").arg(i / 2 + 1));
        sb->addWidget(panel);
        panels[i] = panel;
    }
    layout->addWidget(sb);
    client->setFocusProxy(canvas);
    setWidget(client);
    resize(680, 541);

    // Only the first window creates the scene; a later window finds it and points it at its own
    // canvas on the next line.
    if (virtualRoom == nullptr)
        virtualRoom = new TVirtualRoom(canvas, canvas->width(), canvas->height());
    virtualRoom->SetCanvas(canvas);
    const TVBAPSettings &s = *settingsVBAP;
    virtualRoom->SetColours(s.colorBackground, s.colorRoom, s.colorSource1, s.colorSource2, s.colorListener);
    {
        // The tick runs on its own thread, so the listener's follow-path flag is written under the
        // scene lock.
        std::lock_guard guard(virtualRoom->SceneLock());
        virtualRoom->GetListener()->SetFollowPath(s.followPath);
    }
    virtualRoom->SetFriction(s.friction);
    // Without skin bitmaps, the rotate state shows the plain arrow.
    rotateCursor = SkinBitmaps != nullptr ? SkinBitmaps->RotateCursor() : QCursor(Qt::ArrowCursor);
    UpdateJoystickPanels();

    Place(s.left, s.top, s.width, s.height, s.windowState);
    mouseMoveBusy = false;

    timerRepaint = new QTimer(this);
    // A precise timer keeps the repaint close to 25 ms.
    timerRepaint->setTimerType(Qt::PreciseTimer);
    timerRepaint->setInterval(25);
    connect(timerRepaint, &QTimer::timeout, this, &TformVBAP::timerRepaintTimer);
    timerRepaint->start();
    // The tick starts last, once the scene has its canvas, colours, friction and follow-path.
    sceneTimer.Start();
}

TformVBAP::~TformVBAP()
{
    // The tick stops first, so it is not running while the scene's state is read back and the
    // canvas is detached.
    sceneTimer.Stop();
    timerRepaint->stop();
    TVBAPSettings &s = *settingsVBAP;
    StoreState(s.windowState, s.left, s.top, s.width, s.height);
    if (virtualRoom != nullptr)
    {
        // A drag does not outlive the window that holds the mouse.
        virtualRoom->MouseUp();
        virtualRoom->GetColours(s.colorBackground, s.colorRoom, s.colorSource1, s.colorSource2,
                                s.colorListener);
        s.followPath = virtualRoom->GetListener()->GetFollowPath();
        s.friction = virtualRoom->GetFriction();
        // The canvas is detached only if the scene still draws on this window's canvas, not on one
        // another window has set since.
        if (virtualRoom->GetCanvas() == canvas)
            virtualRoom->SetCanvas(nullptr);
    }
    // The global is cleared only when it names this window.
    if (formVBAP == this)
        formVBAP = nullptr;
}

void TformVBAP::UpdateJoystickPanels()
{
    for (int n = 1; n <= 3; ++n)
    {
        const TJoystick *joystick = Joystick(n);
        // For joystick n the caption is panel 2(n−1) and the object's name is panel 2n−1, so
        // joystick 2 uses panels 2 and 3.
        QLabel *caption = panels[static_cast<std::size_t>(2 * (n - 1))];
        QPalette colours = caption->palette();
        const bool active = joystick != nullptr && joystick->IsActive();
        // An inactive or missing joystick gets the disabled text colour; an active one gets the
        // button text colour.
        colours.setColor(QPalette::WindowText, active ? palette().color(QPalette::ButtonText)
                                                      : palette().color(QPalette::Disabled, QPalette::Text));
        caption->setPalette(colours);
        const TVirtualObject *object = joystick != nullptr ? joystick->GetObject() : nullptr;
        panels[static_cast<std::size_t>(2 * n - 1)]->setText(
            object != nullptr ? QString::fromStdString(object->GetName()) : QString());
    }
}

void TformVBAP::timerRepaintTimer()
{
    // A paused scene is not repainted by the timer.
    if (virtualRoom != nullptr && !virtualRoom->IsPaused())
        virtualRoom->Repaint();
}

void TformVBAP::FormPaint(QPainter &painter, const QRegion &area)
{
    if (virtualRoom != nullptr)
        virtualRoom->Paint(painter, area);
    else
        for (const QRect &rect : area)
            painter.fillRect(rect, Qt::black);
}

void TformVBAP::FormResize()
{
    if (virtualRoom == nullptr)
        return;
    // Any exception from resizing or repainting the scene is dropped here, so it does not leave
    // the resize handler.
    try
    {
        virtualRoom->Resize(canvas->width(), canvas->height());
        // The picture of the new size is ready before the canvas paints it.
        if (!virtualRoom->IsPaused())
            virtualRoom->Repaint();
    }
    catch (...)
    {
    }
}

void TformVBAP::FormMouseDown(int x, int y, bool doubleClick)
{
    if (virtualRoom != nullptr)
        virtualRoom->MouseDown(x, y, doubleClick);
}

void TformVBAP::FormMouseMove(int x, int y)
{
    // Guards against a move handled inside another; Qt itself folds queued moves into one.
    if (mouseMoveBusy || virtualRoom == nullptr)
        return;
    // The flag is set before the scene handles the move and cleared after, so a move delivered
    // while MouseMove runs is skipped.
    mouseMoveBusy = true;
    SetCursorKind(virtualRoom->MouseMove(x, y));
    mouseMoveBusy = false;
}

void TformVBAP::FormMouseUp()
{
    if (virtualRoom != nullptr)
        virtualRoom->MouseUp();
}

void TformVBAP::FormKeyDown(int key)
{
    if (virtualRoom != nullptr)
    {
        // Up nudges by +1 in y and Down by −1, the reverse of screen y, which grows downward.
        switch (key)
        {
        case Qt::Key_Left:
            virtualRoom->Nudge(-1, 0);
            break;
        case Qt::Key_Right:
            virtualRoom->Nudge(1, 0);
            break;
        case Qt::Key_Up:
            virtualRoom->Nudge(0, 1);
            break;
        case Qt::Key_Down:
            virtualRoom->Nudge(0, -1);
            break;
        default:
            break;
        }
    }
    // Held keys repeat: the pause keeps the objects' pace the same on every machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TformVBAP::SetCursorKind(std::uint8_t kind)
{
    // Kinds 0 to 4 pick arrow, hand, move, rotate and cross; any other value leaves the cursor as
    // it is.
    switch (kind)
    {
    case 0:
        canvas->setCursor(Qt::ArrowCursor);
        break;
    case 1:
        canvas->setCursor(Qt::PointingHandCursor);
        break;
    case 2:
        canvas->setCursor(Qt::SizeAllCursor);
        break;
    case 3:
        canvas->setCursor(rotateCursor);
        break;
    case 4:
        canvas->setCursor(Qt::CrossCursor);
        break;
    default:
        break;
    }
}
