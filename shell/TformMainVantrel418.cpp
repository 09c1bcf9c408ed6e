/*
 * Builds and runs the main window, which keeps two sets of menus, one for the spatial (VBAP) mode
 * and one for the stereo (SPMS) mode, and puts one set at a time on its menu bar while the mode's
 * view fills the MDI area. StartUp creates the globals, skins the tool windows, cascades them and
 * restores settings.xml. The first show then picks the mode and starts moving the tool windows
 * along with every move of the main window. Layout presets save and apply the bounds of the main
 * window, its view and the mode's tool windows, and snapshots put everything back when applying
 * fails. Closing waits for worker steps, stops automation and the connection thread, then writes
 * settings.xml while deleting the globals.
 */
#include "shell/TformMainVantrel418.h"

#include "automation/AutomationLife.h"
#include "automation/TformPlaylist.h"
#include "automation/TformRecord.h"
#include "automation/TformSyncSetup.h"
#include "motion/TJoystick.h"
#include "motion/TformAutoMove.h"
#include "motion/TformJoystickOptions.h"
#include "motion/TformSpatialEffects.h"
#include "platform/Application.h"
#include "platform/FileWriting.h"
#include "platform/GuiBridge.h"
#include "platform/OperatorMessages.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramLauncher.h"
#include "processing/TSPMSRoom.h"
#include "processing/TSPMSSettings.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSPMS.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformCalibration.h"
#include "scene/TformLSSetup.h"
#include "scene/TformVBAP.h"
#include "scene/TformVirtualRoom.h"
#include "shell/DialogStacking.h"
#include "shell/MonitorThread.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformAbout.h"
#include "shell/TformGeneral.h"
#include "shell/TformHelp.h"
#include "shell/TformMonitor.h"
#include "shell/TformOptions.h"
#include "shell/TformPresets.h"
#include "shell/TformSplash.h"
#include "shell/TformStandAloneModes.h"
#include "shell/TformUpdateFirmware.h"
#include "shell/WindowPlacement.h"
#include "shell/XmlDocument.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

// The destructor clears this pointer only while it still points at the window being destroyed.
TformMainVantrel418 *formMainVantrel418 = nullptr;

namespace
{

const char *const SettingsWarning = "Invalid or illegal settings file. Default settings are used.";
const char *const LayoutWarning = "The window layout cannot be read. The windows are left as they were.";
const char *const SpatialLayoutFile = "windowsspatial.xml";
const char *const StereoLayoutFile = "windowsstereo.xml";
// The main window's help context: the help shortcut opens the page mapped to it in the help
// window.
constexpr int MainHelpContext = 1;

std::filesystem::path SettingsFile()
{
    return ProgramFolder::File("settings.xml");
}

std::filesystem::path PresetFile(const std::string &file)
{
    return ProgramFolder::File("presets/" + file);
}

// Codes for the layout files: 1 minimised, 2 maximised, 0 otherwise; minimised is tested first, so
// it wins when both flags are set. PlaceMainWindow reads the same codes back.
int WindowStateOf(const QWidget *window)
{
    if (window->isMinimized())
        return 1;
    if (window->isMaximized())
        return 2;
    return 0;
}

// The element of one tool window in settings.xml: its settings, then its window state.
void WriteToolWindow(XmlElement root, const char *name, TformGeneral *window)
{
    // Settings go first and the window state second, inside one element; ReadToolWindow loads them
    // in the same order.
    XmlElement element = root.Add(name);
    window->SaveSettings(element);
    window->SaveWindowState(element);
}

void ReadToolWindow(const XmlElement &element, TformGeneral *window)
{
    // A failure in either load propagates to the caller, which in RestoreSettings ends the whole
    // restore.
    window->LoadSettings(element);
    window->LoadWindowState(element);
}

// Deleting and nulling together lets later checks for nullptr see that the object is gone.
template <typename T> void DeleteGlobal(T *&global)
{
    delete global;
    global = nullptr;
}

} // namespace

TformMainVantrel418::TformMainVantrel418() : mdiArea(new QMdiArea(this))
{
    setObjectName("formMainVantrel418");
    setWindowTitle("Vantrel 418");
    mdiArea->setObjectName("mdiArea");
    mdiArea->setBackground(QColor(0x2a, 0x2e, 0x33));
    setCentralWidget(mdiArea);
    new DialogStacking(this);
    CreateMenus();
    // Starts with the spatial menus; FormShow switches to stereo when settings.xml names another
    // mode.
    UseMenu(MainMenuVBAP);

    // The designed client area, centred on the desktop; the settings restore replaces it.
    resize(862, 594 + menuBar()->sizeHint().height());
    // Moving by the difference of the two centres puts the window's centre on the centre of the
    // primary screen's available area; with no primary screen the window stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // lastKnownPos and normalBounds get a starting value here, so the first FollowMainWindow and
    // NormalBounds have a defined base.
    lastKnownPos = pos();
    normalBounds = QRect(pos(), size());

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { HH(15, MainHelpContext); });
    // When a worker step has ended, a close or reconnect that had to wait is retried on the next
    // event loop turn rather than inside this signal.
    connect(&GuiBridge::Instance(), &GuiBridge::WorkerStepsEnded, this,
            [this]
            {
                if (closePending)
                    QTimer::singleShot(0, this, &TformMainVantrel418::CloseWhenPossible);
                if (reconnectPending)
                    QTimer::singleShot(0, this, &TformMainVantrel418::ReconnectWhenPossible);
            });
}

TformMainVantrel418::~TformMainVantrel418()
{
    delete monitorThread;
    if (formMainVantrel418 == this)
        formMainVantrel418 = nullptr;
}

QMenu *TformMainVantrel418::AddMenu(std::vector<QMenu *> &menus, const QString &title, const char *name)
{
    // Parented to the main window and collected into the mode's list; the menu appears on the bar
    // only through UseMenu.
    auto *menu = new QMenu(title, this);
    menu->setObjectName(name);
    menus.push_back(menu);
    return menu;
}

QAction *TformMainVantrel418::AddItem(QMenu *menu, const QString &text, const char *name,
                                      void (TformMainVantrel418::*slot)())
{
    QAction *item = menu->addAction(text);
    item->setObjectName(name);
    // A null slot leaves the item unconnected; the Options items get their handler at the end of
    // CreateMenus.
    if (slot != nullptr)
        connect(item, &QAction::triggered, this, slot);
    return item;
}

void TformMainVantrel418::CreateMenus()
{
    // The windows are created after the menus: the items look their window up when chosen.
    const auto showTool =
        [this](QMenu *menu, const QString &text, const char *name, std::function<TformGeneral *()> window)
    {
        // The window is looked up when the item is chosen, through the function passed in; a null
        // window makes the click do nothing.
        QAction *item = menu->addAction(text);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this,
                [window]
                {
                    if (TformGeneral *form = window())
                        form->ShowAndFlash();
                });
    };
    const auto showModal =
        [this](QMenu *menu, const QString &text, const char *name, std::function<QWidget *()> dialog)
    {
        QAction *item = menu->addAction(text);
        item->setObjectName(name);
        // ShowModal runs only QDialogs: qobject_cast yields null for a null or non-dialog widget,
        // which is then ignored.
        connect(item, &QAction::triggered, this, [this, dialog] { ShowModal(dialog()); });
        return item;
    };
    using Self = TformMainVantrel418;

    // Spatial mode.
    QMenu *file = AddMenu(MainMenuVBAP, "&File", "File1");
    Connect1 = AddItem(file, "&Connect", "Connect1", &Self::Connect);
    StereoMode = file->addAction("S&tereo Mode");
    StereoMode->setObjectName("StereoMode");
    // false: a switch from the menu first hides the spatial tool windows, remembering which ones
    // were shown.
    connect(StereoMode, &QAction::triggered, this, [this] { SetStereoMode(false); });
    Exit1 = file->addAction("E&xit");
    Exit1->setObjectName("Exit1");
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    QMenu *view = AddMenu(MainMenuVBAP, "&View", "Windows1");
    showTool(view, "&Master", "Master1", [] { return static_cast<TformGeneral *>(formMaster); });
    showTool(view, "M&onitor", "Monitor1", [] { return static_cast<TformGeneral *>(formMonitor); });
    showTool(view, "&Virtual Sound Field", "Virtualroom1",
             [] { return static_cast<TformGeneral *>(formVirtualRoom); });
    view->addSeparator();
    QMenu *effects = view->addMenu("&Effects");
    effects->setObjectName("Effects1");
    showTool(effects, "Channel &1", "Input11", [] { return static_cast<TformGeneral *>(formEffects1); });
    showTool(effects, "Channel &2", "Input21", [] { return static_cast<TformGeneral *>(formEffects2); });
    showTool(view, "E&qualizer", "Equalizer1", [] { return static_cast<TformGeneral *>(formEqualizer); });
    QMenu *spatialEffects = view->addMenu("&Spatial Effects");
    spatialEffects->setObjectName("SpatialEffects1");
    showTool(spatialEffects, "Channel &1", "Chanel11",
             [] { return static_cast<TformGeneral *>(formSpatialEffects1); });
    showTool(spatialEffects, "Channel &2", "Chanel21",
             [] { return static_cast<TformGeneral *>(formSpatialEffects2); });
    view->addSeparator();
    showTool(view, "&Auto Move", "AutoMove1", [] { return static_cast<TformGeneral *>(formAutoMove); });
    showTool(view, "&Trajectory Editor", "Recording1", [] { return static_cast<TformGeneral *>(formRecord); });
    showTool(view, "Trajectory &Playlist", "Playlist1",
             [] { return static_cast<TformGeneral *>(formPlaylist); });
    // Kept hidden; only the pointer to the action is stored.
    VBAPControl1 = view->addAction("VBAP Control");
    VBAPControl1->setObjectName("VBAPControl1");
    VBAPControl1->setVisible(false);

    QMenu *settings = AddMenu(MainMenuVBAP, "&Settings", "Settings1");
    showModal(settings, "Loudspeaker &Calibration...", "Calibration1",
              [] { return static_cast<QWidget *>(formCalibration); });
    showModal(settings, "&Loudspeaker Setup...", "Loudspeakerssetup1",
              [] { return static_cast<QWidget *>(formLSSetup); });
    settings->addSeparator();
    showModal(settings, "&Joysticks...", "Joysticks1",
              [] { return static_cast<QWidget *>(formJoystickOptions); });
    showModal(settings, "&MIDI Setup...", "SyncSetup1", [] { return static_cast<QWidget *>(formSyncSetup); });
    settings->addSeparator();
    showModal(settings, "&Stand Alone Modes...", "StandAloneModes1",
              [] { return static_cast<QWidget *>(formStandAloneModes); });
    settings->addSeparator();
    AddItem(settings, "&Options...", "Options1", nullptr);
    // The firmware item calls OpenFromMenu before the dialog runs; the item itself starts hidden.
    Updatefirmware1 = showModal(settings, "&Update firmware...", "Updatefirmware1",
                                []
                                {
                                    formUpdateFirmware->OpenFromMenu();
                                    return static_cast<QWidget *>(formUpdateFirmware);
                                });
    Updatefirmware1->setVisible(false);

    QMenu *window = AddMenu(MainMenuVBAP, "&Window", "Windows2");
    AddItem(window, "&Basic", "Basic1", &Self::BasicLayoutSpatial);
    Custom1 = window->addMenu("&Custom");
    Custom1->setObjectName("Custom1");
    Presets1 = Custom1->addAction("&Presets");
    Presets1->setObjectName("Presets1");
    connect(Presets1, &QAction::triggered, this, [this] { LayoutPresetsClick(true); });
    // Presets and the separator N1 are the first two actions of the Custom menu; FillLayoutMenu
    // keeps these two and rebuilds everything after them.
    Custom1->addSeparator()->setObjectName("N1");

    QMenu *help = AddMenu(MainMenuVBAP, "&Help", "Help1");
    // HH(0, 0) shows the contents; any other pair shows the topic of its data value.
    connect(help->addAction("&Help..."), &QAction::triggered, this, [this] { HH(0, 0); });
    help->actions().back()->setObjectName("Help3");
    AddItem(help, "&Update...", "Update1", &Self::StartUpdater);
    showModal(help, "&About...", "About1", [] { return static_cast<QWidget *>(formAbout); });

    // Stereo mode.
    file = AddMenu(MainMenuSPMS, "&File", "asas1");
    Connect2 = AddItem(file, "&Connect", "Connect2", &Self::Connect);
    SpatialMode = file->addAction("S&patial Mode");
    SpatialMode->setObjectName("SpatialMode");
    connect(SpatialMode, &QAction::triggered, this, [this] { SetSpatialMode(false); });
    Exit2 = file->addAction("E&xit");
    Exit2->setObjectName("Exit2");
    connect(Exit2, &QAction::triggered, this, &QWidget::close);

    view = AddMenu(MainMenuSPMS, "&View", "Windows3");
    showTool(view, "&Input Mixer", "InputEQs1", [] { return static_cast<TformGeneral *>(formInputMixer); });
    showTool(view, "&Output Mixer", "OutputMixer1",
             [] { return static_cast<TformGeneral *>(formOutputMixer); });
    QMenu *systems = view->addMenu("&Systems");
    systems->setObjectName("Systems1");
    // Six hidden items; item k asks for system index k − 1 and does nothing when the room or that
    // system does not exist.
    for (int k = 1; k <= 6; ++k)
    {
        QAction *item = systems->addAction("System" + QString::number(k));
        item->setObjectName("System" + QString::number(k));
        item->setVisible(false);
        connect(item, &QAction::triggered, this,
                [k]
                {
                    if (SPMSRoom != nullptr)
                        if (TformGeneral *system = SPMSRoom->GetSystemConfig(k - 1))
                            system->ShowAndFlash();
                });
        systemItems.push_back(item);
    }
    showTool(view, "&Monitor", "Monitor2", [] { return static_cast<TformGeneral *>(formMonitor); });

    settings = AddMenu(MainMenuSPMS, "&Settings", "Settings2");
    showModal(settings, "&Stand Alone Modes...", "StandAloneModes2",
              [] { return static_cast<QWidget *>(formStandAloneModes); });
    Updatefirmware2 = showModal(settings, "&Update firmware...", "Updatefirmware2",
                                []
                                {
                                    formUpdateFirmware->OpenFromMenu();
                                    return static_cast<QWidget *>(formUpdateFirmware);
                                });
    Updatefirmware2->setVisible(false);
    AddItem(settings, "&Options...", "Options2", nullptr);

    window = AddMenu(MainMenuSPMS, "&Window", "Window1");
    AddItem(window, "&Basic", "Basic2", &Self::BasicLayoutStereo);
    Custom2 = window->addMenu("&Custom");
    Custom2->setObjectName("Custom2");
    Presets2 = Custom2->addAction("&Presets");
    Presets2->setObjectName("Presets2");
    connect(Presets2, &QAction::triggered, this, [this] { LayoutPresetsClick(false); });
    Custom2->addSeparator()->setObjectName("N2");

    help = AddMenu(MainMenuSPMS, "&Help", "Help2");
    connect(help->addAction("&Help..."), &QAction::triggered, this, [this] { HH(0, 0); });
    help->actions().back()->setObjectName("Help4");
    AddItem(help, "&Update...", "Update2", &Self::StartUpdater);
    showModal(help, "&About...", "About2", [] { return static_cast<QWidget *>(formAbout); });

    // Both Options items: the options dialog reports its changes to OptionsChanged.
    for (const char *name : {"Options1", "Options2"})
        connect(findChild<QAction *>(name), &QAction::triggered, this,
                [this]
                {
                    if (formOptions == nullptr)
                        return;
                    formOptions->changeCallback = [this] { OptionsChanged(); };
                    ShowModal(formOptions);
                });
}

void TformMainVantrel418::UseMenu(const std::vector<QMenu *> &menus)
{
    // Both menus stay alive; the one bar shows the menus of the current mode.
    menuBar()->clear();
    for (QMenu *menu : menus)
        menuBar()->addMenu(menu);
}

void TformMainVantrel418::ShowModal(QWidget *dialog)
{
    // Anything that is not a QDialog is ignored; exec blocks in a local event loop until the
    // dialog closes.
    if (auto *modal = qobject_cast<QDialog *>(dialog))
        modal->exec();
}

void TformMainVantrel418::StartUp(TformSplash *splash)
{
    settingsGlobal = new TGlobalSettings();
    settingsVBAP = new TVBAPSettings();
    virtualRoom = new TVirtualRoom();
    settingsSPMS = new TSPMSSettings();
    SPMSRoom = new TSPMSRoom();
    formEffects1 = new TformEffects(this, 1);
    formEffects2 = new TformEffects(this, 2);
    formSpatialEffects1 = new TformSpatialEffects(this, 1);
    formSpatialEffects2 = new TformSpatialEffects(this, 2);
    // The effects windows get channels 1 and 2 and the joysticks numbers 1 to 3; SaveSettingsFile
    // deletes these objects again.
    Joysticks::j1 = new TJoystick(1);
    Joysticks::j2 = new TJoystick(2);
    Joysticks::j3 = new TJoystick(3);

    splash->SetStatus("Reading skin bitmaps...");
    try
    {
        SkinBitmaps = new TSkinBitmaps();
        // A skin that does not load becomes an exception, so it takes the same path as a failure
        // inside any ApplySkin.
        if (!SkinBitmaps->LoadSkin("default_skin"))
            throw std::runtime_error("the skin file cannot be read");
        for (TformGeneral *window : std::initializer_list<TformGeneral *>{
                 formMaster, formEqualizer, formVirtualRoom, formMonitor, formAutoMove, formEffects1,
                 formEffects2, formSpatialEffects1, formSpatialEffects2, formRecord, formPlaylist})
            window->ApplySkin();
        SPMSRoom->ApplySkin();
        formInputMixer->ApplySkin();
        formOutputMixer->ApplySkin();
    }
    catch (const std::exception &)
    {
        OperatorMessages::Current().Error("Invalid skin file. Application will be terminated.");
        // Any failure in loading the skin or in a window's ApplySkin ends the program after the
        // error message.
        Application::Terminate();
    }

    splash->SetStatus("Restoring settings...");
    // Until the settings place them, the tool windows cascade over the main window.
    std::vector<TformGeneral *> tools = SpatialLayoutWindows();
    tools.push_back(formInputMixer);
    tools.push_back(formOutputMixer);
    for (std::size_t k = 0; k < tools.size(); ++k)
        tools[k]->move(pos() + QPoint(24, 48) + QPoint(24, 24) * static_cast<int>(k));
    RestoreSettings();

    // The two Custom submenus are filled from their preset files once the settings are read.
    FillLayoutMenu(SpatialLayoutFile, Custom1);
    FillLayoutMenu(StereoLayoutFile, Custom2);
    StartAutomation();
}

void TformMainVantrel418::RestoreSettings()
{
    XmlDocument document;
    document.LoadFileOrEmpty(SettingsFile(), XmlFormat::Settings, "settings");
    const XmlElement root = document.Root();
    // The reader's order decides what survives a damaged file.
    const std::pair<const char *, TformGeneral *> toolWindows[] = {
        {"formMaster", formMaster},
        {"formEqualizer", formEqualizer},
        {"formVirtualRoom", formVirtualRoom},
        {"formMonitor", formMonitor},
        {"formAutoMove", formAutoMove},
        {"formEffects1", formEffects1},
        {"formEffects2", formEffects2},
        {"formSpatialEffects1", formSpatialEffects1},
        {"formSpatialEffects2", formSpatialEffects2}};
    // Everything is read in one try: the first failure stops the reading, so the parts read before
    // it keep their loaded values and the rest keep what they had.
    try
    {
        settingsGlobal->LoadFromXML(root.Child("globalSettings"));
        const XmlElement main = root.Child("formMain");
        const int width = main.ReadInt("width");
        const int height = main.ReadInt("height");
        const int top = main.ReadInt("top");
        const int left = main.ReadInt("left");
        // SetMainBounds fits the stored rectangle to a screen and sets lastKnownPos, so the frame
        // built below is measured from the fitted place.
        SetMainBounds(left, top, width, height);
        if (main.ReadText("maximized") == "yes")
        {
            setWindowState(windowState() | Qt::WindowMaximized);
            // Where the maximised window will lie: the windows stored for the normal place are
            // read back for it and fitted there; the start follows the rest of its move.
            const QRect frame(normalBounds.topLeft(), normalBounds.size() + WindowPlacement::FrameExtra(this));
            lastKnownPos = WindowPlacement::AvailableAreaFor(frame.x(), frame.y(), frame.width(), frame.height())
                               .topLeft();
        }
        // The offset is zero unless the maximised branch moved lastKnownPos; the object lives to
        // the end of the try block, across every window state read below.
        const WindowPlacement::StoredFrame frame(lastKnownPos - normalBounds.topLeft());
        settingsVBAP->LoadFromXML(root.Child("formVBAP"));
        settingsSPMS->LoadFromXML(root.Child("formSPMS"));
        for (const auto &[name, window] : toolWindows)
            ReadToolWindow(root.Child(name), window);
        // formRecord, formPlaylist and midiSettings are read only when present, unlike the
        // elements read with Child.
        if (const XmlElement record = root.Find("formRecord"))
            ReadToolWindow(record, formRecord);
        if (const XmlElement playlist = root.Find("formPlaylist"))
            ReadToolWindow(playlist, formPlaylist);
        formLSSetup->LoadSettings(root.Child("formLSSetup"));
        Joysticks::j1->LoadFromXML(root.Child("j1"));
        Joysticks::j2->LoadFromXML(root.Child("j2"));
        Joysticks::j3->LoadFromXML(root.Child("j3"));
        ReadToolWindow(root.Child("formInputMixer"), formInputMixer);
        ReadToolWindow(root.Child("formOutputMixer"), formOutputMixer);
        SPMSRoom->LoadFromXML(root.Child("SPMSRoom"));
        if (const XmlElement midi = root.Find("midiSettings"))
            formSyncSetup->LoadSettings(midi);
    }
    catch (const std::exception &)
    {
        // A first start has no file to keep.
        std::error_code ignored;
        // Only an existing path counts, a dangling symlink included; SaveSettingsFile then keeps
        // that file aside before writing. On a first start no file exists, so a new one is just
        // written.
        settingsUnreadable =
            std::filesystem::exists(std::filesystem::symlink_status(SettingsFile(), ignored));
        OperatorMessages::Current().Warning(SettingsWarning);
    }
}

void TformMainVantrel418::SetMainBounds(int left, int top, int width, int height)
{
    // Stored bounds may lie off every screen or exceed it (a monitor unplugged, a hostile file),
    // or be too small for the menus.
    const QSize least = minimumSizeHint();
    // Example: a stored 300 by 200 with a minimum size hint of 400 by 250 is widened to 400 by 250
    // before FitBounds puts it on a screen.
    const QRect bounds = WindowPlacement::FitBounds(this, left, top, std::max(width, least.width()),
                                                    std::max(height, least.height()));
    // A move made here is not one the tool windows follow: they are placed for this place.
    lastKnownPos = bounds.topLeft();
    normalBounds = bounds;
    move(bounds.topLeft());
    resize(bounds.size());
}

void TformMainVantrel418::FollowMainWindow()
{
    const QPoint now = pos();
    // lastKnownPos is updated before the move, so a second call without a main window move does
    // nothing. Example: a move from (100, 100) to (140, 90) shifts each tool window by (40, -10).
    const QPoint delta = now - lastKnownPos;
    lastKnownPos = now;
    if (delta.isNull())
        return;
    // Only TformGeneral windows follow, hidden ones included since topLevelWidgets lists them too;
    // the help window and dialogs stay put.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *tool = qobject_cast<TformGeneral *>(window))
            tool->move(tool->pos() + delta);
}

bool TformMainVantrel418::InNormalState() const
{
    // Normal means none of minimised, maximised or full screen.
    return (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

QRect TformMainVantrel418::NormalBounds() const
{
    // While minimised or maximised, pos and size describe that state, so the last normal
    // rectangle, kept by the move and resize events, is returned instead.
    return InNormalState() ? QRect(pos(), size()) : normalBounds;
}

void TformMainVantrel418::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only a resize in the normal state updates the remembered size; the resize that maximising
    // makes leaves it alone.
    if (InNormalState())
        normalBounds.setSize(size());
}

void TformMainVantrel418::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs once, on the first show; later shows, such as a return from minimising, skip
    // it.
    if (shown)
        return;
    shown = true;
    FormShow();
}

void TformMainVantrel418::FormShow()
{
    XmlDocument settings;
    bool spatial = true;
    // Read directly from settings.xml: the mode is spatial unless the file has a mode element
    // whose text is not VBAP. A missing or unreadable file means spatial.
    if (settings.LoadFile(SettingsFile(), XmlFormat::Settings))
        if (const XmlElement mode = settings.Root().Find("mode"))
            spatial = mode.Text() == "VBAP";
    // true: at start nothing of the other mode is showing, so nothing is hidden first.
    if (spatial)
        SetSpatialMode(true);
    else
        SetStereoMode(true);

    formVirtualRoom->Apply();
    formLSSetup->ApplySetup();
    formJoystickOptions->EnumerateDevices();

    formVirtualRoom->UpdateUnits();
    formInputMixer->UpdateDistanceUnits();
    formOutputMixer->UpdateDistanceUnits();

    std::error_code ignored;
    // The old log is removed at each start; a missing file or a failure is ignored through the
    // error code.
    std::filesystem::remove(ProgramFolder::File("logs/log.log"), ignored);

    // Moves from here on are followed by the tool windows; so is the move that the first show
    // made (a maximised start), which they have not followed yet.
    QTimer::singleShot(0, this,
                       [this]
                       {
                           if (InNormalState())
                           {
                               // FitWithFrame shifts lastKnownPos by its own move, and
                               // lastKnownPos is then set to the result, so the fit does not move
                               // the tool windows.
                               FitWithFrame();
                               lastKnownPos = pos();
                           }
                           // A maximised window still at its normal place has its move to come
                           // from the window manager: that move is followed when it comes.
                           const bool maximisePending = !InNormalState() && pos() == normalBounds.topLeft();
                           following = true;
                           if (!maximisePending)
                               FollowMainWindow();
                           // A close asked for before the first show waits in CloseWhenPossible
                           // until following is set; it runs now.
                           if (closePending)
                               CloseWhenPossible();
                       });
}

void TformMainVantrel418::SetSpatialMode(bool initial)
{
    if (!initial)
    {
        // Leaving stereo: each stereo window records whether it was visible, then hides, so a
        // later switch back shows the same set.
        formInputMixer->HideRemembering();
        formOutputMixer->HideRemembering();
        for (int i = 0; i < SPMSRoom->GetSystemCount(); ++i)
            if (TformGeneral *system = SPMSRoom->GetSystemConfig(i))
                system->HideRemembering();
    }
    // The monitor belongs to both modes: shown here, and shown again rather than hidden by the
    // switch to stereo.
    for (TformGeneral *window : std::initializer_list<TformGeneral *>{
             formMaster, formEqualizer, formSpatialEffects1, formSpatialEffects2, formVirtualRoom,
             formAutoMove, formEffects1, formEffects2, formMonitor, formRecord, formPlaylist})
        window->ShowIfRemembered();
    // The other mode's view is deleted before this mode's view is created in the MDI area.
    delete formSPMS;
    UseMenu(MainMenuVBAP);
    formVBAP = new TformVBAP(mdiArea);
    // The virtual room draws on the new view's canvas.
    virtualRoom->SetCanvas(formVBAP->Canvas());
}

void TformMainVantrel418::SetStereoMode(bool initial)
{
    if (!initial)
        for (TformGeneral *window : std::initializer_list<TformGeneral *>{
                 formMaster, formEqualizer, formSpatialEffects1, formSpatialEffects2, formVirtualRoom,
                 formAutoMove, formEffects1, formEffects2, formRecord, formPlaylist})
            window->HideRemembering();
    formInputMixer->ShowIfRemembered();
    formOutputMixer->ShowIfRemembered();
    formMonitor->ShowIfRemembered();
    for (int i = 0; i < SPMSRoom->GetSystemCount(); ++i)
        if (TformGeneral *system = SPMSRoom->GetSystemConfig(i))
            system->ShowIfRemembered();
    delete formVBAP;
    UseMenu(MainMenuSPMS);
    formSPMS = new TformSPMS(mdiArea);
}

void TformMainVantrel418::Connect()
{
    StartConnection(false);
}

void TformMainVantrel418::StartConnection(bool updateMode)
{
    // A running connection thread is terminated, awaited and deleted before its replacement
    // starts.
    if (monitorThread != nullptr)
    {
        monitorThread->Terminate();
        GuiBridge::WaitFor(monitorThread);
        delete monitorThread;
        monitorThread = nullptr;
    }
    monitorThread = new MonitorThread(false, updateMode);
}

void TformMainVantrel418::ReconnectForUpdate()
{
    // The flag stays set until the reconnect actually starts; when the call comes inside a worker
    // step, WorkerStepsEnded retries it.
    reconnectPending = true;
    QTimer::singleShot(0, this, &TformMainVantrel418::ReconnectWhenPossible);
}

void TformMainVantrel418::ReconnectWhenPossible()
{
    // A close that is pending or under way cancels the reconnect.
    if (!reconnectPending || closing || closePending)
        return;
    // Waiting for the thread from inside one of its own steps would never end: the new
    // connection starts when the step has returned (WorkerStepsEnded).
    if (GuiBridge::InWorkerStep())
        return;
    reconnectPending = false;
    StartConnection(true);
}

void TformMainVantrel418::OptionsChanged()
{
    // Refreshes the units in every window that shows distances, after the options dialog has
    // reported a change.
    formVirtualRoom->UpdateUnits();
    formInputMixer->UpdateDistanceUnits();
    formOutputMixer->UpdateDistanceUnits();
    formLSSetup->UpdateUnits();
}

QPoint TformMainVantrel418::ClientOrigin(ViewWindow *view)
{
    // A maximised view puts its buttons into the menu bar: leave that state first, so that the
    // client area has its final place.
    if (view != nullptr)
        view->showNormal();
    // Activating the layout settles the geometry now, so the mapping below sees the final place.
    if (layout() != nullptr)
        layout()->activate();
    // The global position of the MDI area's top-left corner, where a layout starts.
    return mdiArea->mapToGlobal(QPoint(0, 0));
}

void TformMainVantrel418::ShowLaidOut(ViewWindow *view, const std::vector<TformGeneral *> &windows,
                                      bool column)
{
    // Each frame starts where the previous one ends, downwards in a column or across in a row, and
    // FitGroup then moves the group onto a screen. Example: frames 300 and 200 high at origin (10,
    // 60) in a column start at (10, 60) and (10, 360).
    QPoint place = ClientOrigin(view);
    std::vector<QRect> frames;
    for (TformGeneral *window : windows)
    {
        window->switchShowHide->SetStateOn(true);
        const QRect frame(place, window->size() + WindowPlacement::FrameExtra(window));
        frames.push_back(frame);
        place += column ? QPoint(0, frame.height()) : QPoint(frame.width(), 0);
    }
    const std::vector<QPoint> places = WindowPlacement::FitGroup(frames);
    for (std::size_t k = 0; k < windows.size(); ++k)
    {
        windows[k]->PlaceAt(places[k]);
        windows[k]->show();
        windows[k]->raise();
    }
}

void TformMainVantrel418::BasicLayoutSpatial()
{
    // Master and virtual room stack in a column at the client corner; the view takes the client
    // width to the right of the master and the full height, less 4 pixels each way.
    ShowLaidOut(formVBAP, {formMaster, formVirtualRoom}, true);
    for (TformGeneral *window : std::initializer_list<TformGeneral *>{
             formEffects1, formEffects2, formEqualizer, formMonitor, formAutoMove, formSpatialEffects1,
             formSpatialEffects2, formRecord, formPlaylist})
        window->close();
    if (formVBAP != nullptr)
        formVBAP->Place(formMaster->width(), 0, mdiArea->width() - formMaster->width() - 4,
                        mdiArea->height() - 4, 0);
}

void TformMainVantrel418::BasicLayoutStereo()
{
    // The input mixer's EQ switch is set on before the mixers' frames are measured.
    formInputMixer->switchShowHideEQ->SetStateOn(true);
    ShowLaidOut(formSPMS, {formInputMixer, formOutputMixer}, false);
    for (int i = 0; i < SPMSRoom->GetSystemCount(); ++i)
        if (TformGeneral *system = SPMSRoom->GetSystemConfig(i))
            system->close();
    if (formSPMS != nullptr)
        formSPMS->Place(formInputMixer->width(), formOutputMixer->height(),
                        mdiArea->width() - formInputMixer->width() - 4,
                        mdiArea->height() - formOutputMixer->height() - 4, 0);
}

// The order numbers the fgs elements of spatial presets, both written and read; reordering it
// mismatches presets already saved.
std::vector<TformGeneral *> TformMainVantrel418::SpatialLayoutWindows()
{
    return {formMaster,          formEqualizer, formEffects1, formEffects2,
            formVirtualRoom,     formMonitor,   formAutoMove, formSpatialEffects1,
            formSpatialEffects2, formRecord,    formPlaylist};
}

std::vector<TformGeneral *> TformMainVantrel418::StereoLayoutWindows()
{
    // Always eight entries: the two mixers, then one slot for each of systems 0 to 5, null where
    // the room or the system is missing, so each window's fgs number stays fixed.
    std::vector<TformGeneral *> windows = {formInputMixer, formOutputMixer};
    for (int i = 0; i < 6; ++i)
        windows.push_back(SPMSRoom != nullptr && i < SPMSRoom->GetSystemCount() ? SPMSRoom->GetSystemConfig(i)
                                                                                : nullptr);
    return windows;
}

void TformMainVantrel418::WriteLayoutBounds(XmlElement element, const QWidget *window, int state) const
{
    element.AddInt("Left", window->x());
    element.AddInt("Top", window->y());
    element.AddInt("Width", window->width());
    element.AddInt("Height", window->height());
    element.AddInt("WindowState", state);
}

void TformMainVantrel418::SaveLayoutSpatial(XmlElement preset)
{
    // fs0 holds the main window and fs1 the view; the tool windows follow as fgs0, fgs1 and so on.
    WriteLayoutBounds(preset.Add("fs0"), this, WindowStateOf(this));
    if (formVBAP != nullptr)
        WriteLayoutBounds(preset.Add("fs1"), formVBAP, formVBAP->State());
    const std::vector<TformGeneral *> windows = SpatialLayoutWindows();
    for (std::size_t k = 0; k < windows.size(); ++k)
        windows[k]->SaveWindowState(preset.Add("fgs" + std::to_string(k)));
}

void TformMainVantrel418::SaveLayoutStereo(XmlElement preset)
{
    WriteLayoutBounds(preset.Add("fs0"), this, WindowStateOf(this));
    if (formSPMS != nullptr)
        WriteLayoutBounds(preset.Add("fs1"), formSPMS, formSPMS->State());
    const std::vector<TformGeneral *> windows = StereoLayoutWindows();
    // Null slots write nothing, so a stereo preset may lack fgs entries between others.
    for (std::size_t k = 0; k < windows.size(); ++k)
        if (windows[k] != nullptr)
            windows[k]->SaveWindowState(preset.Add("fgs" + std::to_string(k)));
}

namespace
{

struct Bounds
{
    int left, top, width, height, state;
};

Bounds ReadBounds(const XmlElement &element)
{
    // Reads the five values in the names WriteLayoutBounds writes.
    return {element.ReadInt("Left"), element.ReadInt("Top"), element.ReadInt("Width"),
            element.ReadInt("Height"), element.ReadInt("WindowState")};
}

// A tool window's layout as it is now, to put it back when a layout cannot be applied.
class WindowSnapshot
{
public:
    // The window's state goes into a document of its own while the constructor runs, together with
    // its visibility and remembered visibility.
    explicit WindowSnapshot(TformGeneral *window)
        : window(window), visible(window->isVisible()), remembered(window->rememberedVisible)
    {
        window->SaveWindowState(state.CreateRoot("state"));
    }

    void Restore() const
    {
        try
        {
            // A state that cannot be loaded back is skipped, so the visibility is still restored.
            window->LoadWindowState(state.Root());
        }
        catch (const std::exception &)
        {
        }
        window->setVisible(visible);
        window->rememberedVisible = remembered;
    }

private:
    TformGeneral *window;
    XmlDocument state;
    bool visible;
    bool remembered;
};

} // namespace

void TformMainVantrel418::PlaceMainWindow(int left, int top, int width, int height, int state)
{
    // Maximised: the normal bounds are set first, so the window comes back to them when
    // unmaximised; otherwise the state changes first and the bounds are set on the result.
    if (state == 2)
    {
        SetMainBounds(left, top, width, height);
        showMaximized();
        return;
    }
    if (state == 1)
        showMinimized();
    else
        showNormal();
    SetMainBounds(left, top, width, height);
}

void TformMainVantrel418::PlaceLayoutWindows(const XmlElement &preset, ViewWindow *view)
{
    // Both fs0 and fs1 are read before anything moves; fs1 is read even when there is no view.
    const Bounds main = ReadBounds(preset.Child("fs0"));
    const Bounds bounds = ReadBounds(preset.Child("fs1"));
    PlaceMainWindow(main.left, main.top, main.width, main.height, main.state);
    if (view != nullptr)
        view->Place(bounds.left, bounds.top, bounds.width, bounds.height, bounds.state);
}

void TformMainVantrel418::LoadLayoutSpatial(const XmlElement &preset)
{
    PlaceLayoutWindows(preset, formVBAP);
    const std::vector<TformGeneral *> windows = SpatialLayoutWindows();
    for (std::size_t k = 0; k < windows.size(); ++k)
    {
        // A spatial tool window with no fgs element is hidden; a state that fails to load throws
        // out to ApplyLayout, which restores everything.
        const XmlElement state = preset.Find("fgs" + std::to_string(k));
        if (state.IsNull())
        {
            windows[k]->hide();
            continue;
        }
        windows[k]->LoadWindowState(state);
        // The shown state comes from the preset's visible text; LoadWindowState itself only sets
        // the remembered visibility.
        windows[k]->setVisible(state.ReadText("visible") == "yes");
    }
}

void TformMainVantrel418::LoadLayoutStereo(const XmlElement &preset)
{
    PlaceLayoutWindows(preset, formSPMS);
    const std::vector<TformGeneral *> windows = StereoLayoutWindows();
    for (std::size_t k = 0; k < windows.size(); ++k)
    {
        if (windows[k] == nullptr)
            continue;
        // A window whose state cannot be read stays as it was.
        const WindowSnapshot before(windows[k]);
        try
        {
            // Unlike the spatial loop, which hides a window with no entry, a failure here puts
            // back only this window and goes on with the next.
            const XmlElement state = preset.Child("fgs" + std::to_string(k));
            windows[k]->LoadWindowState(state);
            windows[k]->setVisible(state.ReadText("visible") == "yes");
        }
        catch (const std::exception &)
        {
            before.Restore();
        }
    }
}

void TformMainVantrel418::ApplyLayout(const XmlElement &preset, bool spatial)
{
    // pos() is the frame's position, so shifting the geometry by the frame offset gives the
    // frame's top-left with the client size, the form PlaceMainWindow takes.
    const QRect mainBounds = geometry().translated(pos() - geometry().topLeft());
    const int mainState = WindowStateOf(this);
    ViewWindow *view = spatial ? static_cast<ViewWindow *>(formVBAP) : static_cast<ViewWindow *>(formSPMS);
    const QRect viewBounds = view != nullptr ? view->geometry() : QRect();
    const int viewState = view != nullptr ? view->State() : 0;
    std::vector<std::unique_ptr<WindowSnapshot>> before;
    // Every window the layout may touch is snapshotted before anything changes.
    for (TformGeneral *window : spatial ? SpatialLayoutWindows() : StereoLayoutWindows())
        if (window != nullptr)
            before.push_back(std::make_unique<WindowSnapshot>(window));
    try
    {
        if (spatial)
            LoadLayoutSpatial(preset);
        else
            LoadLayoutStereo(preset);
    }
    catch (const std::exception &)
    {
        // On any failure the main window, the view and every tool window go back to their
        // snapshots, so a bad preset leaves the screen as it was.
        PlaceMainWindow(mainBounds.x(), mainBounds.y(), mainBounds.width(), mainBounds.height(), mainState);
        if (view != nullptr)
            view->Place(viewBounds.x(), viewBounds.y(), viewBounds.width(), viewBounds.height(), viewState);
        for (const auto &snapshot : before)
            snapshot->Restore();
        OperatorMessages::Current().Warning(LayoutWarning);
    }
}

QString TformMainVantrel418::CaptionOfLayoutName(const QString &name)
{
    QString caption = name;
    // Doubles each ampersand so the menu shows it rather than taking it as an accelerator: "A&B"
    // becomes "A&&B".
    return caption.replace("&", "&&");
}

QString TformMainVantrel418::LayoutNameOfCaption(const QString &caption)
{
    // Undoes CaptionOfLayoutName and also drops the first lone ampersand while keeping any later
    // one. Example: "A&&B" gives "A&B", and "&A&B" gives "A&B".
    QString name;
    bool accelerator = false;
    for (qsizetype i = 0; i < caption.size(); ++i)
    {
        if (caption[i] != '&')
        {
            name += caption[i];
            continue;
        }
        if (i + 1 < caption.size() && caption[i + 1] == '&')
        {
            name += '&';
            ++i;
        }
        else if (accelerator)
            name += '&';
        else
            accelerator = true;
    }
    return name;
}

void TformMainVantrel418::FillLayoutMenu(const std::string &file, QMenu *submenu)
{
    const QList<QAction *> items = submenu->actions();
    // Keeps the first two actions, Presets and the separator, and deletes every layout item after
    // them before the rebuild.
    for (qsizetype i = 2; i < items.size(); ++i)
    {
        submenu->removeAction(items[i]);
        delete items[i];
    }
    XmlDocument layouts;
    layouts.LoadFileOrEmpty(PresetFile(file), XmlFormat::Presets, "presets");
    for (const XmlElement &preset : layouts.Root().Children())
    {
        // A layout without a usable name cannot be chosen by name: it is not listed.
        if (!TformPresets::Listed(preset))
            continue;
        QAction *item =
            submenu->addAction(CaptionOfLayoutName(QString::fromStdString(preset.Attribute("name"))));
        // Each item passes itself; the click looks its layout up in the file again by the item's
        // caption.
        connect(item, &QAction::triggered, this, [this, item] { LayoutMenuItemClick(item); });
    }
}

void TformMainVantrel418::LayoutMenuItemClick(QAction *item)
{
    const std::string name = LayoutNameOfCaption(item->text()).toStdString();
    // The spatial file is used whenever formVBAP is non-null.
    const bool spatial = formVBAP != nullptr;
    XmlDocument layouts;
    layouts.LoadFileOrEmpty(PresetFile(spatial ? SpatialLayoutFile : StereoLayoutFile), XmlFormat::Presets,
                            "presets");
    // The first listed preset with that name is applied; a name no longer in the file does
    // nothing.
    for (const XmlElement &preset : layouts.Root().Children())
        if (TformPresets::Listed(preset) && preset.Attribute("name") == name)
        {
            ApplyLayout(preset, spatial);
            return;
        }
}

void TformMainVantrel418::LayoutPresetsClick(bool spatial)
{
    {
        // The dialog lives in its own block, so it is gone before the menu is rebuilt from the
        // file it may have changed.
        TformPresets presets(
            this, "Windows Layout", PresetFile(spatial ? SpatialLayoutFile : StereoLayoutFile),
            [this, spatial](XmlElement preset) { ApplyLayout(preset, spatial); },
            [this, spatial](XmlElement preset)
            {
                if (spatial)
                    SaveLayoutSpatial(preset);
                else
                    SaveLayoutStereo(preset);
            });
        presets.exec();
    }
    if (spatial)
        FillLayoutMenu(SpatialLayoutFile, Custom1);
    else
        FillLayoutMenu(StereoLayoutFile, Custom2);
}

bool TformMainVantrel418::HH(int command, int data)
{
    // The help window is made on first use and kept; it is placed only then, so a place the user
    // gives it later stays.
    if (formHelp == nullptr)
    {
        formHelp = new TformHelp(this);
        DialogStacking::KeepAboveToolWindowsWhileActive(formHelp);
        // Beside the main window where the screen has room, else over it; wholly on the screen.
        const QRect main = frameGeometry();
        const QSize frame = formHelp->size() + WindowPlacement::FrameExtra(formHelp, this);
        const QRect area = WindowPlacement::AvailableAreaFor(main.x(), main.y(), main.width(), main.height());
        // Example: a main frame spanning x 100 to 899, a 900-wide help frame and an area ending at
        // 1599: 900 + 900 exceeds 1600, so left becomes 100 − 900 = −800 and FitInto pulls it into
        // the area.
        int left = main.right() + 1;
        if (left + frame.width() > area.right() + 1)
            left = main.left() - frame.width();
        formHelp->move(WindowPlacement::FitInto(left, main.top(), frame.width(), frame.height(), area).topLeft());
    }
    // A zero pair shows the contents; any other pair shows the topic of data.
    if (command != 0 || data != 0)
        formHelp->ShowContext(data);
    else
        formHelp->ShowContents();
    return true;
}

void TformMainVantrel418::StartUpdater()
{
    ProgramLauncher::Current().StartDetached(ProgramFolder::File("update/update"));
}

void TformMainVantrel418::FitWithFrame()
{
    // The window manager tells the frame after the first show, maybe later than this: until it is
    // known the fit is taken again at each move.
    frameFitPending = WindowPlacement::FrameExtra(this).isNull();
    const QRect fitted = WindowPlacement::FitBounds(this, x(), y(), width(), height());
    // Nothing changes when the window already fits.
    if (fitted == QRect(pos(), size()))
        return;
    // A fit is not a move the tool windows follow: they were fitted on their own and stay.
    lastKnownPos += fitted.topLeft() - pos();
    move(fitted.topLeft());
    resize(fitted.size());
}

void TformMainVantrel418::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Fits again on each move while the frame size is still unknown, but only once following has
    // begun and in the normal state.
    if (frameFitPending && following && InNormalState() && isVisible())
        FitWithFrame();
    // Keeps the normal place current for NormalBounds and the settings file.
    if (InNormalState() && isVisible())
        normalBounds.moveTopLeft(pos());
    // Before the first show has completed the tool windows stay placed for lastKnownPos.
    if (following && isVisible())
        FollowMainWindow();
}

void TformMainVantrel418::RequestClose()
{
    // Deferred to the next event loop turn, so a close can be asked for from inside any handler.
    closePending = true;
    QTimer::singleShot(0, this, &TformMainVantrel418::CloseWhenPossible);
}

void TformMainVantrel418::CloseWhenPossible()
{
    if (!closePending || closing)
        return;
    // The connection thread waits for the step on the GUI thread: the close comes when the step
    // has returned (WorkerStepsEnded).
    if (GuiBridge::InWorkerStep())
        return;
    // Before the first show the close comes at the end of the first show.
    if (!following)
        return;
    // An open modal is dismissed first and the close tried again on the next turn, repeating until
    // no modal remains.
    if (QWidget *modal = QApplication::activeModalWidget())
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, this, &TformMainVantrel418::CloseWhenPossible);
        return;
    }
    close();
}

void TformMainVantrel418::closeEvent(QCloseEvent *event)
{
    // Once closing has begun, further close events return at once.
    if (closing)
        return;
    // Inside a worker step the close is postponed; WorkerStepsEnded retries it.
    if (GuiBridge::InWorkerStep())
    {
        closePending = true;
        event->ignore();
        return;
    }
    // When automation refuses, the pending close is dropped too, so the window stays open.
    if (!AutomationMayClose())
    {
        closePending = false;
        event->ignore();
        return;
    }
    closing = true;
    closePending = false;
    event->accept();
    try
    {
        FormClose();
    }
    catch (const std::exception &error)
    {
        // A settings file that cannot be written (a folder in its place, a full disk) is shown as
        // any unhandled failure is, here rather than thrown through Qt's event handling.
        Application::HandleException(error.what());
        // After a failed save the program is not quit here.
        return;
    }
    Application::Quit();
}

void TformMainVantrel418::FormClose()
{
    // The couplings drive knobs of the effects and equaliser windows, which go before the spatial
    // effects windows: they stop first.
    for (TformSpatialEffects *window : {formSpatialEffects1, formSpatialEffects2})
        if (window != nullptr)
            window->StopCouplings();
    // Automation stops, the connection thread is stopped and awaited, and the virtual room's
    // sequence ends, all before the settings are written.
    StopAutomation();
    if (monitorThread != nullptr)
    {
        monitorThread->Terminate();
        GuiBridge::WaitFor(monitorThread);
        delete monitorThread;
        monitorThread = nullptr;
    }
    if (virtualRoom != nullptr)
        virtualRoom->StopSequence();
    SaveSettingsFile();
}

void TformMainVantrel418::SaveSettingsFile()
{
    // The skin goes first; from here on each global is deleted once its settings are written, so
    // nothing may use them after this call.
    DeleteGlobal(SkinBitmaps);
    XmlDocument document;
    XmlElement root = document.CreateRoot("settings");
    root.AddText("mode", formVBAP != nullptr ? "VBAP" : "SPMS");
    XmlElement main = root.Add("formMain");
    // The bounds of the normal state; the tool windows and the system editors are written in the
    // same frame, as they lie when the main window is there (a maximised main window has moved
    // them along).
    const QRect bounds = NormalBounds();
    // Example: a maximised window whose normal place is (200, 150), with the tool windows followed
    // to a start at (0, 0), gives the offset (-200, -150) for the states written below.
    const WindowPlacement::StoredFrame frame(lastKnownPos - bounds.topLeft());
    main.AddInt("left", bounds.x());
    main.AddInt("top", bounds.y());
    main.AddInt("width", bounds.width());
    main.AddInt("height", bounds.height());
    // RestoreSettings reads this back and maximises after placing the window at the bounds above.
    main.AddYesNo("maximized", isMaximized());

    // The view stores its state into its settings when it is destroyed.
    delete formVBAP;
    delete formSPMS;
    // Written after the views are destroyed, so the state they store on destruction is included.
    settingsVBAP->SaveToXML(root.Add("formVBAP"));
    DeleteGlobal(settingsVBAP);
    settingsSPMS->SaveToXML(root.Add("formSPMS"));
    DeleteGlobal(settingsSPMS);
    SPMSRoom->SaveToXML(root.Add("SPMSRoom"));
    DeleteGlobal(SPMSRoom);

    WriteToolWindow(root, "formMaster", formMaster);
    WriteToolWindow(root, "formEqualizer", formEqualizer);
    WriteToolWindow(root, "formVirtualRoom", formVirtualRoom);
    WriteToolWindow(root, "formMonitor", formMonitor);
    WriteToolWindow(root, "formAutoMove", formAutoMove);
    WriteToolWindow(root, "formEffects1", formEffects1);
    DeleteGlobal(formEffects1);
    WriteToolWindow(root, "formEffects2", formEffects2);
    DeleteGlobal(formEffects2);
    WriteToolWindow(root, "formSpatialEffects1", formSpatialEffects1);
    DeleteGlobal(formSpatialEffects1);
    WriteToolWindow(root, "formSpatialEffects2", formSpatialEffects2);
    DeleteGlobal(formSpatialEffects2);
    WriteToolWindow(root, "formRecord", formRecord);
    WriteToolWindow(root, "formPlaylist", formPlaylist);
    formLSSetup->SaveSettings(root.Add("formLSSetup"));
    Joysticks::j1->SaveToXML(root.Add("j1"));
    DeleteGlobal(Joysticks::j1);
    Joysticks::j2->SaveToXML(root.Add("j2"));
    DeleteGlobal(Joysticks::j2);
    Joysticks::j3->SaveToXML(root.Add("j3"));
    DeleteGlobal(Joysticks::j3);
    WriteToolWindow(root, "formInputMixer", formInputMixer);
    WriteToolWindow(root, "formOutputMixer", formOutputMixer);
    settingsGlobal->SaveToXML(root.Add("globalSettings"));
    DeleteGlobal(settingsGlobal);
    formSyncSetup->SaveSettings(root.Add("midiSettings"));

    // What the restore could not read is kept before the file is replaced; when it cannot be kept,
    // the save fails and the file stays.
    if (settingsUnreadable)
    {
        // An unreadable file is kept aside and its new path reported on stderr; a throw from
        // KeepAside stops the save before the file is replaced.
        const std::filesystem::path kept = FileWriting::KeepAside(SettingsFile());
        settingsUnreadable = false;
        std::fprintf(stderr, "vantrel418: %s could not be read; it is kept as %s\n", SettingsFile().c_str(),
                     kept.c_str());
    }
    // The target and the temporary path settings.$$$ are both passed to the replacing save.
    document.SaveFileReplacing(SettingsFile(), ProgramFolder::File("settings.$$$"));
}
