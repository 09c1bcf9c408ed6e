/*
 * The MDI view of the stereo setup: a tool bar over a canvas on which the room model SPMSRoom
 * draws itself, plus a context menu. The window creates SPMSRoom if none exists, gives it the
 * canvas, and passes on paint, resize, mouse events and a 40 ms timer tick; the room does the
 * drawing and dragging. A hit test (FindObjectAt) fills hitKind and hitIndex, which the context
 * menu, a double-click and the menu commands then use. Each command ends in UpdateControls, which
 * enables the add buttons by the free ways and the system count, and renames the main window's
 * system menu items.
 */
#include "processing/TformSPMS.h"

#include "platform/ProgramFolder.h"
#include "processing/InputMixerElement.h"
#include "processing/SPMSRoomElement.h"
#include "processing/TSPMSRoom.h"
#include "processing/TSPMSSettings.h"
#include "processing/TformInputMixer.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSystemConfig.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformPresets.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TformSPMS *formSPMS = nullptr;

namespace
{

// The client area under the tool bar: hands its events to the window's handlers.
class SchematicCanvas final : public QWidget
{
public:
    explicit SchematicCanvas(TformSPMS &form) : form(form)
    {
        setObjectName("schematicCanvas");
        // The room paints the whole area, so Qt does not clear it first. Mouse tracking delivers
        // moves without a pressed button, which the hover cursor needs.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setMinimumSize(40, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override { form.FormPaint(); }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        form.FormResize();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button reaches the room; right-button presses come through
        // contextMenuEvent.
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        form.FormMouseDown(at.x(), at.y(), false);
    }
    // Not the base's: it would deliver the second press as well and start a connector drag.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        form.FormMouseDown(at.x(), at.y(), true);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        form.FormMouseMove(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            form.FormMouseUp();
    }
    // The point is in canvas coordinates, the same coordinates the room uses for hits and inserts.
    void contextMenuEvent(QContextMenuEvent *event) override { form.PopupMenuPopup(event->pos()); }

private:
    TformSPMS &form;
};

QAction *MenuItem(QMenu *menu, const QString &text, const char *name)
{
    QAction *item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

} // namespace

TformSPMS::TformSPMS(QMdiArea *owner) : ViewWindow(owner, "Stereo Setup")
{
    setObjectName("formSPMS");
    setMinimumSize(400, 400);
    auto *client = new QWidget();
    // The client holds the tool bar and the canvas with no margins, and the canvas takes all the
    // extra height.
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(client);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto tool = [this](const QString &text, const char *name, const QString &tip)
    {
        QAction *item = ToolBar1->addAction(text);
        item->setObjectName(QString::fromLatin1(name));
        item->setToolTip(tip);
        return item;
    };
    ToolButton3 = tool("New", "ToolButton3", "New");
    ToolButton1 = tool("Presets...", "ToolButton1", "Presets...");
    ToolBar1->addSeparator();
    tbS1 = tool("1-way", "tbS1", "Add 1-way system");
    tbS2 = tool("2-way", "tbS2", "Add 2-way system");
    tbS3 = tool("3-way", "tbS3", "Add 3-way system");
    layout->addWidget(ToolBar1);
    canvas = new SchematicCanvas(*this);
    layout->addWidget(canvas, 1);
    setWidget(client);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    New1 = MenuItem(PopupMenu, "New", "New1");
    Presets = MenuItem(PopupMenu, "Presets...", "Presets");
    PopupMenu->addSeparator();
    Settings = MenuItem(PopupMenu, "Settings...", "Settings");
    Delete = MenuItem(PopupMenu, "Delete", "Delete");
    Insert1 = MenuItem(PopupMenu, "Insert 1-way system", "Insert1");
    Insert2 = MenuItem(PopupMenu, "Insert 2-way system", "Insert2");
    Insert3 = MenuItem(PopupMenu, "Insert 3-way system", "Insert3");
    Copy = MenuItem(PopupMenu, "Create Copy", "Copy");
    Complementary = MenuItem(PopupMenu, "Create Complementary", "Complementary");

    connect(ToolButton3, &QAction::triggered, this, &TformSPMS::ToolButton3Click);
    connect(New1, &QAction::triggered, this, &TformSPMS::ToolButton3Click);
    connect(ToolButton1, &QAction::triggered, this, &TformSPMS::PresetsClick);
    connect(Presets, &QAction::triggered, this, &TformSPMS::PresetsClick);
    connect(tbS1, &QAction::triggered, this, &TformSPMS::tbS1Click);
    connect(tbS2, &QAction::triggered, this, &TformSPMS::tbS2Click);
    connect(tbS3, &QAction::triggered, this, &TformSPMS::tbS3Click);
    connect(Insert1, &QAction::triggered, this, &TformSPMS::Insert1Click);
    connect(Insert2, &QAction::triggered, this, &TformSPMS::Insert2Click);
    connect(Insert3, &QAction::triggered, this, &TformSPMS::Insert3Click);
    connect(Copy, &QAction::triggered, this, &TformSPMS::CopyClick);
    connect(Complementary, &QAction::triggered, this, &TformSPMS::ComplementaryClick);
    connect(Delete, &QAction::triggered, this, &TformSPMS::DeleteClick);
    connect(Settings, &QAction::triggered, this, &TformSPMS::SettingsClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // With a 40 ms interval, the room ticks 25 times a second.
    Timer1->setInterval(40);
    connect(Timer1, &QTimer::timeout, this, &TformSPMS::Timer1Timer);

    // The room model is global and may exist before this window does; it is created only when
    // absent, and the destructor does not delete it.
    if (SPMSRoom == nullptr)
        SPMSRoom = new TSPMSRoom();
    SPMSRoom->SetCanvas(canvas);
    const TSPMSSettings &s = *settingsSPMS;
    // The placement comes from the stored settings; the room is then sized to the canvas as laid
    // out.
    Place(s.left, s.top, s.width, s.height, s.windowState);
    SPMSRoom->SetColors(s.colorBackground, s.colorRoom, s.colorLine, s.colorLineActive);
    SPMSRoom->Resize(canvas->width(), canvas->height());
    Timer1->start();
    UpdateControls();
}

TformSPMS::~TformSPMS()
{
    TSPMSSettings &s = *settingsSPMS;
    StoreState(s.windowState, s.left, s.top, s.width, s.height);
    if (SPMSRoom != nullptr)
    {
        SPMSRoom->GetColors(s.colorBackground, s.colorRoom, s.colorLine, s.colorLineActive);
        // The room may have been given another canvas since, so only this window's own canvas is
        // detached.
        if (SPMSRoom->GetCanvas() == canvas)
            SPMSRoom->SetCanvas(nullptr);
    }
    formSPMS = nullptr;
}

void TformSPMS::showEvent(QShowEvent *event)
{
    ViewWindow::showEvent(event);
    UpdateControls();
}

void TformSPMS::FormPaint()
{
    // The painter is opened on the canvas because this runs from the canvas's paintEvent.
    QPainter painter(canvas);
    if (SPMSRoom != nullptr)
        SPMSRoom->Paint(painter);
}

void TformSPMS::FormResize()
{
    if (SPMSRoom != nullptr)
        SPMSRoom->Resize(canvas->width(), canvas->height());
}

void TformSPMS::Timer1Timer()
{
    if (SPMSRoom != nullptr)
        SPMSRoom->Tick();
}

void TformSPMS::FormMouseDown(int x, int y, bool doubleClick)
{
    if (SPMSRoom == nullptr)
        return;
    if (doubleClick)
    {
        // A double-click opens the window of the object under the pointer instead of passing a
        // press to the room.
        hitKind = SPMSRoom->FindObjectAt(x, y, hitIndex);
        ShowHitWindow();
        return;
    }
    SPMSRoom->MouseDown(x, y);
}

void TformSPMS::FormMouseMove(int x, int y)
{
    if (SPMSRoom == nullptr)
        return;
    // MouseMove's result picks the cursor: a pointing hand where it returns true.
    if (SPMSRoom->MouseMove(x, y))
        canvas->setCursor(Qt::PointingHandCursor);
    else
        canvas->unsetCursor();
}

void TformSPMS::FormMouseUp()
{
    if (SPMSRoom != nullptr)
        SPMSRoom->EndDrag();
}

void TformSPMS::PopupMenuPopup(QPoint at)
{
    if (SPMSRoom == nullptr)
        return;
    popupPoint = at;
    hitKind = SPMSRoom->FindObjectAt(at.x(), at.y(), hitIndex);
    // New and Presets always show; the other items are hidden first and then shown by hit kind.
    // Kind 0 offers inserts at the point. Kinds 1 and 3 (whose windows are the input and output
    // mixers) offer Settings, and kind 2, a system, offers Settings, Delete, Copy and
    // Complementary.
    for (QAction *item : {Settings, Delete, Insert1, Insert2, Insert3, Copy, Complementary})
        item->setVisible(false);
    const int free = SPMSRoom->GetFreeWays();
    // A system can be added only while the count is below MaxSystems and enough ways are free.
    // Example: with 2 free ways, Insert1 and Insert2 show but Insert3 does not.
    const bool room = SPMSRoom->GetSystemCount() < TSPMSRoom::MaxSystems;
    switch (hitKind)
    {
    case 0:
        Insert1->setVisible(room && free >= 1);
        Insert2->setVisible(room && free >= 2);
        Insert3->setVisible(room && free >= 3);
        break;
    case 1:
    case 3:
        Settings->setVisible(true);
        break;
    case 2:
        if (const TSPMSLoudspeakerSystem *system = SPMSRoom->GetSystem(hitIndex))
        {
            Settings->setVisible(true);
            Delete->setVisible(true);
            // A copy needs as many free ways as the system has drivers, so a 3-way system cannot
            // be copied with 2 free ways.
            Copy->setVisible(room && free >= system->GetNumberOfDrivers());
            Complementary->setVisible(room && free >= 1 && SPMSRoom->CanComplement(hitIndex));
        }
        break;
    default:
        break;
    }
    // popupPoint stays set for the Insert items, which add a system where the menu was opened.
    PopupMenu->popup(canvas->mapToGlobal(at));
}

void TformSPMS::UpdateControls()
{
    UpdateToolButtons();
    UpdateSystemMenu();
}

void TformSPMS::UpdateToolButtons()
{
    const int free = SPMSRoom != nullptr ? SPMSRoom->GetFreeWays() : 0;
    const bool room = SPMSRoom != nullptr && SPMSRoom->GetSystemCount() < TSPMSRoom::MaxSystems;
    tbS1->setEnabled(room && free >= 1);
    tbS2->setEnabled(room && free >= 2);
    tbS3->setEnabled(room && free >= 3);
}

void TformSPMS::UpdateSystemMenu()
{
    if (formMainVantrel418 == nullptr || SPMSRoom == nullptr)
        return;
    const std::vector<QAction *> &items = formMainVantrel418->systemItems;
    // Items beyond the system count are hidden. The rest take their system's name, with "&"
    // doubled so that Qt shows it rather than treating it as a shortcut marker.
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        const TSPMSLoudspeakerSystem *system = SPMSRoom->GetSystem(static_cast<int>(k));
        items[k]->setVisible(system != nullptr);
        if (system != nullptr)
            items[k]->setText(QString::fromStdString(system->GetName()).replace("&", "&&"));
    }
}

void TformSPMS::ShowHitWindow()
{
    switch (hitKind)
    {
    // Kind 1 opens the input mixer, 2 the editor of system hitIndex, and 3 the output mixer; any
    // other kind opens nothing.
    case 1:
        if (formInputMixer != nullptr)
            formInputMixer->ShowAndFlash();
        break;
    case 2:
        if (SPMSRoom != nullptr)
            if (TformSystemConfig *editor = SPMSRoom->GetSystemEditor(hitIndex))
                editor->ShowAndFlash();
        break;
    case 3:
        if (formOutputMixer != nullptr)
            formOutputMixer->ShowAndFlash();
        break;
    default:
        break;
    }
}

void TformSPMS::tbS1Click()
{
    // The tool-bar adds pass the position 0, 0; the menu inserts pass the point clicked.
    SPMSRoom->AddSystem(1, 0, 0);
    UpdateControls();
}

void TformSPMS::tbS2Click()
{
    SPMSRoom->AddSystem(2, 0, 0);
    UpdateControls();
}

void TformSPMS::tbS3Click()
{
    SPMSRoom->AddSystem(3, 0, 0);
    UpdateControls();
}

void TformSPMS::Insert1Click()
{
    SPMSRoom->AddSystem(1, popupPoint.x(), popupPoint.y());
    UpdateControls();
}

void TformSPMS::Insert2Click()
{
    SPMSRoom->AddSystem(2, popupPoint.x(), popupPoint.y());
    UpdateControls();
}

void TformSPMS::Insert3Click()
{
    SPMSRoom->AddSystem(3, popupPoint.x(), popupPoint.y());
    UpdateControls();
}

void TformSPMS::CopyClick()
{
    SPMSRoom->CopySystem(hitIndex);
    UpdateControls();
}

void TformSPMS::ComplementaryClick()
{
    SPMSRoom->AddComplementary(hitIndex);
    UpdateControls();
}

void TformSPMS::DeleteClick()
{
    SPMSRoom->RemoveSystem(hitIndex);
    UpdateControls();
}

void TformSPMS::ToolButton3Click()
{
    SPMSRoom->Clear();
    UpdateControls();
}

void TformSPMS::SettingsClick()
{
    // Settings opens the same window a double-click would, for the hit found when the menu opened.
    ShowHitWindow();
    UpdateControls();
}

void TformSPMS::WritePreset(XmlElement preset)
{
    // The room and then the input mixer's content go into the same preset element.
    SPMSRoom->SaveToXML(preset);
    if (formInputMixer != nullptr)
        formInputMixer->SaveContent(preset);
}

void TformSPMS::ReadPreset(const XmlElement &preset)
{
    // Both parts are read and checked before anything is applied, so a faulty preset throws
    // XmlError with the room and the mixer unchanged.
    const SPMSRoomContent room = SPMSRoomElement::Read(preset);
    if (room.error)
        throw XmlError(*room.error);
    const InputMixerContent mixer = InputMixerContent::Read(preset);
    if (mixer.error)
        throw XmlError(*mixer.error);
    SPMSRoom->Apply(room.systems);
    if (formInputMixer != nullptr)
        formInputMixer->ApplyContent(mixer);
    // The window is reached through formSPMS, which the destructor clears.
    if (formSPMS != nullptr)
        formSPMS->UpdateControls();
}

void TformSPMS::PresetsClick()
{
    {
        // The inner block closes the dialog before UpdateControls, so the buttons match any preset
        // it loaded. The dialog belongs to the main window when there is one.
        TformPresets presets(formMainVantrel418 != nullptr ? static_cast<QWidget *>(formMainVantrel418) : this,
                             "Stereo setup settings", ProgramFolder::File("presets/spms.xml"), &TformSPMS::ReadPreset,
                             &TformSPMS::WritePreset);
        presets.exec();
    }
    UpdateControls();
}
