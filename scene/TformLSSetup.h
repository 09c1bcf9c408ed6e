#pragma once

#include "shell/XmlElement.h"

#include <QDialog>
#include <filesystem>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TRealRoom;

// The modal dialog "Loudspeaker Setup": the plan of the real listening room with its walls,
// obstacles, loudspeakers and sweet spot, edited with the mouse and typed coordinates, the setup
// type, and the subwoofer crossover of the withdrawn loudspeakers. OK hands the setup to the
// scene, the calibration and the master outputs; every other way of closing restores the room as
// it was when the dialog opened (the zoom and pan stay). Setups are kept in .vls files and in
// settings.xml. Created once at start-up.
class TformLSSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TformLSSetup(QWidget *owner);
    ~TformLSSetup() override;

    // Hands the active loudspeakers, the sweet spot and the subwoofer crossover to the scene, the
    // calibration and the master outputs.
    void ApplySetup();
    // The distance unit changed: rulers, coordinates and readouts anew.
    void UpdateUnits();
    // The element "formLSSetup": the bounds, then the setup ("settings"). A setup that cannot be
    // read leaves the room as it was and throws XmlError.
    void LoadSettings(const XmlElement &element);
    void SaveSettings(XmlElement element);
    // The setup element into the room and the controls, only when it is complete and valid;
    // otherwise nothing changes and XmlError is thrown.
    void ReadSetup(const XmlElement &element);
    void WriteSetup(XmlElement element) const;

    TRealRoom &WorkingRoom() { return *workingRoom; }
    const TRealRoom &BackupRoom() const { return *backupRoom; }
    int SelectedLoudspeaker() const { return selectedLoudspeaker; }
    int SelectedObstacle() const { return selectedObstacle; }
    // The file the save dialog proposes (empty: it starts in setups/).
    const std::filesystem::path &SaveFileName() const { return saveFile; }

    // Handlers.
    void ShowCoordinates();
    void UpdateSubwooferControls();
    void FormShow();
    void FormClose();
    void FormResize();
    void FormMouseDown(Qt::MouseButton button, QPoint at, bool doubleClick);
    void FormMouseMove(QPoint at, bool shift);
    void FormMouseUp();
    void PopupMenu1Popup(QPoint at);
    void Button9Click(); // OK
    void Button6Click(); // Cancel
    void Button7Click(); // New
    void Button4Click(); // Load
    void Button5Click(); // Save
    void bArrangeClick();
    void rgSTClick();
    void cbAutoClick();
    void cbActiveMouseUp();
    void eLKeyDown();
    void eSSKeyDown();
    void SwitchOff1Click();
    void SwitchOn1Click();
    void cbSubwooferClick();
    void eFreqChange();
    void rbClick();
    void cbOrderChange();
    // One step of the up-down beside eFreq (+1 up, -1 down).
    void udFreqClick(int direction);

    QGroupBox *rgST;
    QRadioButton *rgSTCustom;
    QRadioButton *rgSTITU;
    QRadioButton *rgSTFixed;
    QGroupBox *GroupBox2;
    QComboBox *cbL;
    QLineEdit *eLX;
    QLineEdit *eLY;
    QCheckBox *cbActive;
    QPushButton *bArrange;
    QGroupBox *GroupBox1;
    QLineEdit *eSSX;
    QLineEdit *eSSY;
    QCheckBox *cbAuto;
    QGroupBox *gbSubwoofer;
    QCheckBox *cbSubwoofer;
    QLabel *lFreq1;
    QLineEdit *eFreq;
    QWidget *udFreq;
    QToolButton *udFreqUp;
    QToolButton *udFreqDown;
    QLabel *lFreq2;
    QRadioButton *rbLR;
    QRadioButton *rbBUT;
    QComboBox *cbOrder;
    QLabel *lOrder;
    QLabel *stX;
    QLabel *stY;
    QPushButton *Button2; // +
    QPushButton *Button3; // -
    QToolButton *BitBtn1; // right of the plan: pan right
    QToolButton *BitBtn2; // left of the plan: pan left
    QToolButton *BitBtn3; // above the plan: pan up
    QToolButton *BitBtn4; // below the plan: pan down
    QPushButton *Button7; // New
    QPushButton *Button4; // Load
    QPushButton *Button5; // Save
    QPushButton *Button9; // OK
    QPushButton *Button6; // Cancel
    QMenu *PopupMenu1;
    QAction *Undo1;
    QMenu *Swap1;
    QAction *Loudspeaker[6];
    QAction *SwitchOff1;
    QAction *SwitchOn1;
    QAction *Delete1;

    // The file dialogs' filter and the folder they start in.
    static const char *const FileFilter;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The pixel of the view under a point of the dialog.
    QPoint ViewPixel(QPoint at) const;
    // Fills cbOrder for the crossover type (0 Butterworth, 1 Linkwitz-Riley) without the handlers.
    void FillOrders(int type);
    // The stored crossover type and order in rbLR, rbBUT and cbOrder.
    void ShowCrossover();
    // The setup type, the automatic sweet spot, the subwoofer and its crossover from the room.
    void ShowSetup();
    void SetCursorKind(std::uint8_t kind);
    void TypedPosition(int index, QLineEdit *xEdit, QLineEdit *yEdit);
    void ShowWithdrawRefusal();

    std::unique_ptr<TRealRoom> workingRoom;
    std::unique_ptr<TRealRoom> backupRoom;
    bool updating = false;
    int selectedLoudspeaker = -1;
    int selectedObstacle = -1;
    int udFreqPosition = 150;
    std::filesystem::path saveFile;
    QButtonGroup *groupST;
    QButtonGroup *groupFilter;
    QWidget *rightPanel;
    QWidget *bottomRow;
};

extern TformLSSetup *formLSSetup;
