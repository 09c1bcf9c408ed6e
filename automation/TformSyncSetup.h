#pragma once

#include "automation/ControlIdTable.h"
#include "shell/XmlElement.h"

#include <QDialog>
#include <string>

class MIDIDispatcher;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// One row of the MIDI map list: the control id and the MIDI channel (0-15) and controller
// (0-127) that drive it, -1 where unassigned.
struct MIDIControlData
{
    ControlId id = -1;
    int channel = -1;
    int controller = -1;
};

// The modal dialog "MIDI Setup": the MIDI input device (taken at once; Cancel reopens the one open
// when the dialog was shown), the offset added to incoming time code, the live time code and
// frame rate, the force scale of the MIDI jog controls, and the MIDI map, filled from a menu of
// every MIDI-assignable parameter and assigned by channel and controller boxes or by learning.
// Edits of the map, the offset and the force scale take effect through OK or Apply.
//
// It also owns the settings element "midiSettings". Everything runs on the GUI thread.
class TformSyncSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TformSyncSetup(QWidget *owner);
    ~TformSyncSetup() override;

    // Reads "midiInIndex" and "midiOffset" (both needed, else -1 and 0; a value that is not an
    // integer reads as -1), "midiControlNr" and its entries "midiControlId"i, "midiControlCH"i
    // and "midiControlCC"i, and "midiToForce" (present and finite: clamped to 0.01..1, else 0.5).
    // A channel outside 0..15 or a controller outside 0..127 reads as unassigned. A missing or
    // malformed count or entry key throws XmlError and changes nothing; otherwise the map is
    // handed to the event dispatcher, the device opened and the offset and force scale set.
    virtual void LoadSettings(const XmlElement &element);
    // Writes "midiInIndex", "midiOffset", "midiToForce", "midiControlNr" and the entries in
    // (channel, controller) order.
    virtual void SaveSettings(XmlElement element);

    // A learned pair, from the event dispatcher: the selected row takes it.
    void AssignLearnedEvent(int channel, int controller);
    // Appends a row for the id, unassigned, and selects it.
    void AddControl(ControlId id);
    void DeleteSelectedControl();
    void ApplyMappings();
    // The offset typed, in ms: hh:mm:ss:mmm, at most 86399999, negative with "-" down.
    int ReadOffset() const;
    void ShowOffset(int ms);

    // Handlers.
    void FormShow();
    void FormClose();
    void timerTimer();
    void cbInsChange(int index);
    void meOffsetChange();
    void sbPlusClick();
    void bOKClick();
    void bApplyClick();
    void bCancelClick();
    void sbLearnClick();
    void bAddMouseDown();
    void bDeleteClick();
    void lvChange();
    void cbCHChange();
    void tbAccelerationChange();

    // The text of the column "MIDI Event": "CH 3 CC 7", "--" for an unassigned part.
    static QString EventText(int channel, int controller);
    static MIDIControlData RowData(const QTreeWidgetItem *row);

    QTabWidget *pc;
    QComboBox *cbIns;
    QLineEdit *meOffset;
    QToolButton *sbPlus;
    QToolButton *sbMinus;
    QLabel *stT;
    QLabel *lFps;
    QTreeWidget *lv;
    QPushButton *bAdd;
    QPushButton *bDelete;
    QComboBox *cbCH;
    QComboBox *cbCC;
    QToolButton *sbLearn;
    QSlider *tbAcceleration;
    QPushButton *bOK;
    QPushButton *bCancel;
    QPushButton *bApply;
    QTimer *timer;
    QMenu *PopupMenu1;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildAddMenu();
    void SetRowData(QTreeWidgetItem *row, const MIDIControlData &data);
    QTreeWidgetItem *SelectedRow() const;

    MIDIDispatcher *midi;
    int savedDeviceIndex = -1;
    bool filling = false; // set while the dialog fills its controls itself
};

extern TformSyncSetup *formSyncSetup;
