#pragma once

#include "shell/XmlElement.h"

#include <QMainWindow>
#include <QPoint>
#include <filesystem>
#include <string>
#include <vector>

class MonitorThread;
class QAction;
class QMdiArea;
class QMenu;
class TformGeneral;
class TformHelp;
class TformSplash;
class ViewWindow;

// The main window "Vantrel 418": a document area holding the view of the current mode (the
// spatial layout or the stereo setup) under the floating tool windows. It owns both main menus,
// switches the modes, starts connections, arranges the tool windows in the basic and the stored
// layouts, moves them along when it moves, shows the help and starts the updater. Its start-up
// routine creates the shared model objects, loads the skin and restores settings.xml; its close
// ends the connection and writes every owner's element back.
class TformMainVantrel418 : public QMainWindow
{
    Q_OBJECT

public:
    TformMainVantrel418();
    ~TformMainVantrel418() override;

    void StartUp(TformSplash *splash);
    void FormShow();
    void FormClose();
    void SaveSettingsFile();
    // Restores the owners from settings.xml in the reader's order; stops at the first failure
    // with the settings warning, leaving the owners not reached at their defaults.
    void RestoreSettings();

    void Connect();
    // Ends the running connection thread, waiting for it, and starts a new one.
    void StartConnection(bool updateMode);
    // The firmware dialog's Reconnect: a new connection in update mode, started once the thread
    // that may wait for the dialog has returned from it.
    void ReconnectForUpdate();
    void SetSpatialMode(bool initial);
    void SetStereoMode(bool initial);
    void OptionsChanged();
    void BasicLayoutSpatial();
    void BasicLayoutStereo();
    void SaveLayoutSpatial(XmlElement preset);
    void SaveLayoutStereo(XmlElement preset);
    // The layout readers; a missing fs0 or fs1, or a window state that cannot be read, throws.
    void LoadLayoutSpatial(const XmlElement &preset);
    void LoadLayoutStereo(const XmlElement &preset);
    // Applies a stored layout of the current mode. A layout that cannot be read is reported and
    // leaves the windows as they were.
    void ApplyLayout(const XmlElement &preset, bool spatial);
    void FillLayoutMenu(const std::string &file, QMenu *submenu);
    void LayoutMenuItemClick(QAction *item);
    void LayoutPresetsClick(bool spatial);
    // The help handler: a non-zero command or data opens the topic of context `data`, else the
    // contents. Always handled.
    bool HH(int command, int data);
    // Starts update/update from the program folder, without waiting; a failure is ignored.
    void StartUpdater();

    // A close asked for from outside (the updater). It runs the normal close from the main event
    // loop: a modal dialog of the operator is cancelled first; while the connection thread waits
    // for a step on the GUI thread, the close waits until that step has returned.
    void RequestClose();
    // While a firmware transfer runs, close requests are refused.
    void SetFirmwareBusy(bool busy) { firmwareBusy = busy; }
    bool FirmwareBusy() const { return firmwareBusy; }
    // The first show has completed: the program runs its message loop.
    bool FirstShowDone() const { return following; }

    // The caption of a layout menu item turned back into the layout's name: an accelerator "&"
    // that the platform may have put in is dropped, and a doubled "&" is one "&" of the name.
    static QString LayoutNameOfCaption(const QString &caption);
    // The menu caption that shows a layout's name as it is.
    static QString CaptionOfLayoutName(const QString &name);

    // The tool windows of the spatial layouts in their "fgs" order.
    static std::vector<TformGeneral *> SpatialLayoutWindows();
    // The tool windows of the stereo layouts in their "fgs" order; a system window that does not
    // exist is null.
    static std::vector<TformGeneral *> StereoLayoutWindows();

    MonitorThread *monitorThread = nullptr;
    QMdiArea *mdiArea;

    // The two main menus, as the top-level menus each shows.
    std::vector<QMenu *> MainMenuVBAP;
    std::vector<QMenu *> MainMenuSPMS;
    QAction *Connect1;
    QAction *StereoMode;
    QAction *Exit1;
    QAction *Connect2;
    QAction *SpatialMode;
    QAction *Exit2;
    QAction *Updatefirmware1;
    QAction *Updatefirmware2;
    QAction *VBAPControl1;
    std::vector<QAction *> systemItems; // System1 to System6
    QMenu *Custom1;
    QMenu *Custom2;
    QAction *Presets1;
    QAction *Presets2;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateMenus();
    QMenu *AddMenu(std::vector<QMenu *> &menus, const QString &title, const char *name);
    QAction *AddItem(QMenu *menu, const QString &text, const char *name, void (TformMainVantrel418::*slot)());
    void UseMenu(const std::vector<QMenu *> &menus);
    // Places the main window at the bounds fitted to the screens (the frame's position, the size
    // within the frame); the tool windows are taken as placed for that place.
    void SetMainBounds(int left, int top, int width, int height);
    // Moves the tool windows by the main window's move since lastKnownPos.
    void FollowMainWindow();
    bool InNormalState() const;
    // The frame position and size of the normal state, also while maximised or minimised.
    QRect NormalBounds() const;
    // The screen position of the client area once the view is in the normal state.
    QPoint ClientOrigin(ViewWindow *view);
    // Unfolds the windows and shows them laid out from the corner of the client area (with the
    // view in its normal state), each one below (a column) or to the right of (a row) the one
    // before, the whole fitted onto the screen.
    void ShowLaidOut(ViewWindow *view, const std::vector<TformGeneral *> &windows, bool column);
    void PlaceMainWindow(int left, int top, int width, int height, int state);
    // The main window and the view from "fs0" and "fs1" of a layout; throws when one is missing.
    void PlaceLayoutWindows(const XmlElement &preset, ViewWindow *view);
    void ShowModal(QWidget *dialog);
    void CloseWhenPossible();
    void ReconnectWhenPossible();
    void WriteLayoutBounds(XmlElement element, const QWidget *window, int state) const;
    // Fits the window whole, frame included, onto the screens at start-up.
    void FitWithFrame();

    TformHelp *formHelp = nullptr;
    bool shown = false;
    bool closing = false;
    // The restore found settings.xml there but could not read all of it: the file is kept aside
    // before it is first written.
    bool settingsUnreadable = false;
    bool closePending = false;
    bool reconnectPending = false;
    bool firmwareBusy = false;
    bool following = false;
    bool frameFitPending = false;
    // The main window's place for which the tool windows are placed (they follow its moves).
    QPoint lastKnownPos;
    QRect normalBounds;
};

extern TformMainVantrel418 *formMainVantrel418;
