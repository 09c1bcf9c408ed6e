/*
 * Edits the loudspeaker setup on a square plan that a TRealRoom draws onto the dialog itself. The
 * right panel's controls, mouse presses on the plan and a popup menu change that working room, and
 * the controls are then refreshed from it. Opening the dialog copies the working room into a
 * backup, and every way of closing copies the backup back. OK first hands the setup to the virtual
 * room, to the calibration dialog's room and to the master window's outputs, then makes it the new
 * backup. While controls are filled from the room, the updating flag keeps their signals from
 * writing back into it. Setups are read from and written to .vls XML files, and the window's
 * bounds and its setup are kept among the program settings.
 */
#include "scene/TformLSSetup.h"

#include "platform/FileDialogs.h"
#include "platform/FileWriting.h"
#include "platform/OperatorMessages.h"
#include "platform/ProgramFolder.h"
#include "processing/TformMaster.h"
#include "scene/LoudspeakerSetup.h"
#include "scene/TCalibrationRoom.h"
#include "scene/TRealRoom.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformCalibration.h"
#include "scene/speakerset.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/WindowPlacement.h"
#include "shell/XmlDocument.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <system_error>

// The one dialog the program uses; the destructor clears it again only when it still points at
// that dialog.
TformLSSetup *formLSSetup = nullptr;

const char *const TformLSSetup::FileFilter = "Vantrel Loudspeaker Setup (*.vls);;All Files (*)";

namespace
{

// Layout in pixels. At DesignSize the plan is 384 pixels square (worked in FormResize).
constexpr QSize DesignSize(625, 482);
constexpr int Margin = 8;
constexpr int Strip = 16;
constexpr int PanelWidth = 185;
constexpr int RowHeight = 25;

// Order values of the crossover entries: Butterworth 6, 12, 18, 24, 48 dB/oct; Linkwitz-Riley
// 12, 24, 48 dB/oct.
constexpr int ButterworthOrders[] = {1, 2, 3, 4, 8};
constexpr int LinkwitzRileyOrders[] = {1, 2, 4};

// Distances are stored in metres; without global settings the operator sees metres unchanged.
float ToUser(float metres)
{
    return settingsGlobal != nullptr ? settingsGlobal->DistanceToUser(metres) : metres;
}

float FromUser(float value)
{
    return settingsGlobal != nullptr ? settingsGlobal->DistanceFromUser(value) : value;
}

// Falls back to "m", which matches ToUser and FromUser leaving values unchanged.
QString UnitText()
{
    return QString::fromStdString(settingsGlobal != nullptr ? settingsGlobal->DistanceUnitText() : "m");
}

// Fixed point with two decimals of a value rounded to seven significant digits; scientific when
// its whole part has more digits than that.
QString FixedText(float value)
{
    // Non-finite values and whole parts of eight or more digits keep 'g' form, for example
    // 12345678 shows as 1.234568e+07.
    const double v = value;
    if (!std::isfinite(v) || std::fabs(v) >= 1.0e7)
        return QString::number(v, 'g', 7);
    // Rounding to seven significant digits first drops float noise, for example 1.234567891
    // becomes 1.234568 and then shows as "1.23".
    return QString::number(QString::number(v, 'g', 7).toDouble(), 'f', 2);
}

// A number typed by the operator ('.' as decimal separator, blanks around allowed) that single
// precision holds.
std::optional<float> TypedSingle(const QString &text)
{
    const auto value = XmlElement::ParseFloat(text.toStdString());
    // Anything beyond float's largest magnitude is refused, so the cast below cannot overflow to
    // infinity.
    if (!value || std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*value);
}

// The entry showing a stored order: Butterworth min(order - 1, 4), none below 1; Linkwitz-Riley
// the last entry whose order does not exceed it, else the first.
int OrderEntry(int type, int order)
{
    // Butterworth order 3 gives entry 2 (18 dB), and orders 5 to 8 all give entry 4 (48 dB). Order
    // 0 gives -1, which leaves the combo with no entry.
    if (type == 0)
        return order < 1 ? -1 : std::min(order - 1, 4);
    // Linkwitz-Riley order 3 passes orders 1 and 2 and stops at 4, so it gives entry 1 (24 dB).
    // Order 0 passes none and keeps entry 0.
    int entry = 0;
    for (int e = 0; e < 3; ++e)
        if (LinkwitzRileyOrders[e] <= order)
            entry = e;
    return entry;
}

// The inverse of OrderEntry for a chosen entry. An index out of range, including -1 for no entry,
// gives -1, which cbOrderChange ignores.
int OrderValue(int type, int entry)
{
    if (type == 0)
        return entry >= 0 && entry < 5 ? ButterworthOrders[entry] : -1;
    return entry >= 0 && entry < 3 ? LinkwitzRileyOrders[entry] : -1;
}

QPushButton *Button(QWidget *parent, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter belongs to the coordinate fields, never to a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// NoFocus keeps a click on a strip from taking focus away from a field being typed into, so
// ShowText still spares that field.
QToolButton *PanStrip(QWidget *parent, Qt::ArrowType arrow, const char *name)
{
    auto *strip = new QToolButton(parent);
    strip->setObjectName(name);
    strip->setArrowType(arrow);
    strip->setAutoRaise(true);
    strip->setFocusPolicy(Qt::NoFocus);
    return strip;
}

// Sets a field unless the operator is typing into it.
void ShowText(QLineEdit *edit, const QString &text)
{
    // Only a field that has focus and holds unapplied typing is spared. TypedPosition clears the
    // modified flags once Enter applies it.
    if (edit->hasFocus() && edit->isModified())
        return;
    edit->setText(text);
}

} // namespace

TformLSSetup::TformLSSetup(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("formLSSetup");
    setWindowTitle("Loudspeaker Setup");
    setMouseTracking(true);
    // The working room takes the dialog as its parent and a random seed. The backup has no parent
    // and only holds copies made with CopyFrom.
    workingRoom = std::make_unique<TRealRoom>(this, std::random_device{}());
    backupRoom = std::make_unique<TRealRoom>(nullptr);

    // The panel of group boxes at the right edge.
    rightPanel = new QWidget(this);
    auto *panel = new QVBoxLayout(rightPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(6);

    rgST = new QGroupBox("Setup Type", rightPanel);
    rgST->setObjectName("rgST");
    // Button ids 0, 1 and 2 stand for Custom, ITU and Fixed. The room's setup type is 2 - id, and
    // ShowSetup maps it back the same way.
    groupST = new QButtonGroup(this);
    auto *typeLayout = new QVBoxLayout(rgST);
    typeLayout->setSpacing(2);
    rgSTCustom = new QRadioButton("Custom", rgST);
    rgSTITU = new QRadioButton("ITU 5.1", rgST);
    rgSTFixed = new QRadioButton("Fixed", rgST);
    int id = 0;
    for (QRadioButton *radio : {rgSTCustom, rgSTITU, rgSTFixed})
    {
        groupST->addButton(radio, id++);
        typeLayout->addWidget(radio);
    }
    panel->addWidget(rgST);

    GroupBox2 = new QGroupBox("Loudspeakers", rightPanel);
    GroupBox2->setObjectName("GroupBox2");
    cbL = new QComboBox(GroupBox2);
    cbL->setObjectName("cbL");
    for (int k = 1; k <= 6; ++k)
        cbL->addItem(QString("Loudspeaker %1").arg(k));
    // No loudspeaker is chosen at first, so ShowCoordinates shows the sweet spot in the
    // loudspeaker fields and turns Active off.
    cbL->setCurrentIndex(-1);
    eLX = Edit(GroupBox2, "eLX");
    eLY = Edit(GroupBox2, "eLY");
    cbActive = new QCheckBox("Active", GroupBox2);
    cbActive->setObjectName("cbActive");
    bArrange = Button(GroupBox2, "Arrange", "bArrange");
    auto *speakers = new QGridLayout(GroupBox2);
    speakers->setVerticalSpacing(4);
    speakers->addWidget(cbL, 0, 0, 1, 4);
    speakers->addWidget(new QLabel("X:", GroupBox2), 1, 0);
    speakers->addWidget(eLX, 1, 1);
    speakers->addWidget(new QLabel("Y:", GroupBox2), 1, 2);
    speakers->addWidget(eLY, 1, 3);
    speakers->addWidget(cbActive, 2, 0, 1, 2);
    speakers->addWidget(bArrange, 2, 2, 1, 2);
    panel->addWidget(GroupBox2);

    GroupBox1 = new QGroupBox("Sweet spot", rightPanel);
    GroupBox1->setObjectName("GroupBox1");
    eSSX = Edit(GroupBox1, "eSSX");
    eSSY = Edit(GroupBox1, "eSSY");
    cbAuto = new QCheckBox("Auto", GroupBox1);
    cbAuto->setObjectName("cbAuto");
    auto *spot = new QGridLayout(GroupBox1);
    spot->setVerticalSpacing(4);
    spot->addWidget(new QLabel("X:", GroupBox1), 0, 0);
    spot->addWidget(eSSX, 0, 1);
    spot->addWidget(new QLabel("Y:", GroupBox1), 0, 2);
    spot->addWidget(eSSY, 0, 3);
    spot->addWidget(cbAuto, 1, 0, 1, 4);
    panel->addWidget(GroupBox1);

    gbSubwoofer = new QGroupBox("Subwoofer", rightPanel);
    gbSubwoofer->setObjectName("gbSubwoofer");
    cbSubwoofer = new QCheckBox("On", gbSubwoofer);
    cbSubwoofer->setObjectName("cbSubwoofer");
    lFreq1 = new QLabel("Cutoff freq:", gbSubwoofer);
    lFreq1->setObjectName("lFreq1");
    eFreq = Edit(gbSubwoofer, "eFreq");
    eFreq->setText("150");
    eFreq->setMaximumWidth(48);
    udFreq = new QWidget(gbSubwoofer);
    udFreq->setObjectName("udFreq");
    udFreqUp = new QToolButton(udFreq);
    udFreqUp->setObjectName("udFreqUp");
    udFreqUp->setArrowType(Qt::UpArrow);
    udFreqDown = new QToolButton(udFreq);
    udFreqDown->setObjectName("udFreqDown");
    udFreqDown->setArrowType(Qt::DownArrow);
    auto *upDown = new QVBoxLayout(udFreq);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->setSpacing(0);
    for (QToolButton *arrow : {udFreqUp, udFreqDown})
    {
        arrow->setFixedSize(16, 7); // both inside the edit row's height
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        upDown->addWidget(arrow);
    }
    lFreq2 = new QLabel("Hz", gbSubwoofer);
    lFreq2->setObjectName("lFreq2");
    rbLR = new QRadioButton("L-R", gbSubwoofer);
    rbLR->setObjectName("rbLR");
    rbBUT = new QRadioButton("BUT", gbSubwoofer);
    rbBUT->setObjectName("rbBUT");
    // The ids match the room's filterType, 1 for Linkwitz-Riley and 0 for Butterworth, so
    // ShowCrossover and rbClick can read the type straight from the radios.
    groupFilter = new QButtonGroup(this);
    groupFilter->addButton(rbLR, 1);
    groupFilter->addButton(rbBUT, 0);
    rbLR->setChecked(true);
    cbOrder = new QComboBox(gbSubwoofer);
    cbOrder->setObjectName("cbOrder");
    // Linkwitz-Riley entries are listed, and entry 1 (24 dB, order 2) is shown at first.
    FillOrders(1);
    cbOrder->setCurrentIndex(1);
    lOrder = new QLabel("dB/oct", gbSubwoofer);
    lOrder->setObjectName("lOrder");
    auto *sub = new QGridLayout(gbSubwoofer);
    sub->setVerticalSpacing(4);
    sub->addWidget(cbSubwoofer, 0, 0, 1, 4);
    sub->addWidget(lFreq1, 1, 0);
    auto *freqRow = new QHBoxLayout();
    freqRow->setSpacing(1);
    freqRow->addWidget(eFreq);
    freqRow->addWidget(udFreq);
    freqRow->addSpacing(4);
    freqRow->addWidget(lFreq2);
    freqRow->addStretch();
    sub->addLayout(freqRow, 1, 1, 1, 3);
    sub->addWidget(rbLR, 2, 0);
    sub->addWidget(rbBUT, 2, 1);
    auto *orderRow = new QHBoxLayout();
    orderRow->addWidget(cbOrder);
    orderRow->addWidget(lOrder);
    orderRow->addStretch();
    sub->addLayout(orderRow, 3, 0, 1, 4);
    panel->addWidget(gbSubwoofer);
    panel->addStretch();

    Button9 = Button(rightPanel, "OK", "Button9");
    Button6 = Button(rightPanel, "Cancel", "Button6");
    auto *closing = new QHBoxLayout();
    closing->addWidget(Button9);
    closing->addWidget(Button6);
    panel->addLayout(closing);

    // The plan's strips and the row below it.
    BitBtn1 = PanStrip(this, Qt::RightArrow, "BitBtn1");
    BitBtn2 = PanStrip(this, Qt::LeftArrow, "BitBtn2");
    BitBtn3 = PanStrip(this, Qt::UpArrow, "BitBtn3");
    BitBtn4 = PanStrip(this, Qt::DownArrow, "BitBtn4");
    bottomRow = new QWidget(this);
    auto *row = new QHBoxLayout(bottomRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *readouts = new QVBoxLayout();
    readouts->setSpacing(0);
    stX = new QLabel("X: 0.00m", bottomRow);
    stX->setObjectName("stX");
    stY = new QLabel("Y: 0.00m", bottomRow);
    stY->setObjectName("stY");
    for (QLabel *readout : {stX, stY})
    {
        readout->setMinimumWidth(90);
        readouts->addWidget(readout);
    }
    row->addLayout(readouts);
    Button2 = Button(bottomRow, "+", "Button2");
    Button3 = Button(bottomRow, "-", "Button3");
    for (QPushButton *zoom : {Button2, Button3})
    {
        zoom->setFixedWidth(RowHeight + 4);
        row->addWidget(zoom);
    }
    row->addStretch();
    Button7 = Button(bottomRow, "New", "Button7");
    Button4 = Button(bottomRow, "Load", "Button4");
    Button5 = Button(bottomRow, "Save", "Button5");
    for (QPushButton *file : {Button7, Button4, Button5})
        row->addWidget(file);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Undo1 = PopupMenu1->addAction("Undo");
    Undo1->setObjectName("Undo1");
    Swap1 = PopupMenu1->addMenu("Swap with");
    Swap1->setObjectName("Swap1");
    // Each swap action captures its target k. The source is selectedLoudspeaker, which
    // PopupMenu1Popup sets just before the menu opens.
    for (int k = 0; k < 6; ++k)
    {
        Loudspeaker[k] = Swap1->addAction(QString("Loudspeaker %1").arg(k + 1));
        Loudspeaker[k]->setObjectName(QString("Loudspeaker%1").arg(k + 1));
        connect(Loudspeaker[k], &QAction::triggered, this,
                [this, k] { workingRoom->SwapLoudspeakers(selectedLoudspeaker, k); });
    }
    SwitchOff1 = PopupMenu1->addAction("Withdraw");
    SwitchOff1->setObjectName("SwitchOff1");
    SwitchOn1 = PopupMenu1->addAction("Bind");
    SwitchOn1->setObjectName("SwitchOn1");
    Delete1 = PopupMenu1->addAction("Delete");
    Delete1->setObjectName("Delete1");

    // idToggled fires for the button turned off as well as the one turned on. Filtering on "on"
    // runs the handler once per change.
    connect(groupST, &QButtonGroup::idToggled, this,
            [this](int, bool on)
            {
                if (on)
                    rgSTClick();
            });
    connect(cbAuto, &QCheckBox::toggled, this, &TformLSSetup::cbAutoClick);
    connect(cbL, &QComboBox::currentIndexChanged, this, &TformLSSetup::ShowCoordinates);
    connect(cbActive, &QCheckBox::clicked, this, &TformLSSetup::cbActiveMouseUp);
    connect(bArrange, &QPushButton::clicked, this, &TformLSSetup::bArrangeClick);
    for (QLineEdit *edit : {eLX, eLY})
        connect(edit, &QLineEdit::returnPressed, this, &TformLSSetup::eLKeyDown);
    for (QLineEdit *edit : {eSSX, eSSY})
        connect(edit, &QLineEdit::returnPressed, this, &TformLSSetup::eSSKeyDown);
    connect(cbSubwoofer, &QCheckBox::toggled, this, &TformLSSetup::cbSubwooferClick);
    // textChanged also fires on setText, from the up-down and from ShowSetup; eFreqChange ignores
    // it while updating.
    connect(eFreq, &QLineEdit::textChanged, this, &TformLSSetup::eFreqChange);
    connect(udFreqUp, &QToolButton::clicked, this, [this] { udFreqClick(1); });
    connect(udFreqDown, &QToolButton::clicked, this, [this] { udFreqClick(-1); });
    connect(groupFilter, &QButtonGroup::idToggled, this,
            [this](int, bool on)
            {
                if (on)
                    rbClick();
            });
    // activated fires only on the operator's choice. Programmatic index changes reach the room
    // only through rbClick's explicit call to cbOrderChange.
    connect(cbOrder, &QComboBox::activated, this, &TformLSSetup::cbOrderChange);
    connect(Button2, &QPushButton::clicked, this, [this] { workingRoom->ZoomIn(); });
    connect(Button3, &QPushButton::clicked, this, [this] { workingRoom->ZoomOut(); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { workingRoom->PanRight(); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { workingRoom->PanLeft(); });
    connect(BitBtn3, &QToolButton::clicked, this, [this] { workingRoom->PanUp(); });
    connect(BitBtn4, &QToolButton::clicked, this, [this] { workingRoom->PanDown(); });
    connect(Button7, &QPushButton::clicked, this, &TformLSSetup::Button7Click);
    connect(Button4, &QPushButton::clicked, this, &TformLSSetup::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TformLSSetup::Button5Click);
    connect(Button9, &QPushButton::clicked, this, &TformLSSetup::Button9Click);
    connect(Button6, &QPushButton::clicked, this, &TformLSSetup::Button6Click);
    connect(Undo1, &QAction::triggered, this, [this] { workingRoom->Undo(); });
    connect(SwitchOff1, &QAction::triggered, this, &TformLSSetup::SwitchOff1Click);
    connect(SwitchOn1, &QAction::triggered, this, &TformLSSetup::SwitchOn1Click);
    connect(Delete1, &QAction::triggered, this, [this] { workingRoom->DeleteObstacle(selectedObstacle); });

    // The design size is the smallest.
    setMinimumSize(DesignSize);
    // The size must be set before FormResize, which derives the plan, strips and panel from
    // width() and height().
    resize(DesignSize);
    FormResize();
    // Checking Custom runs rgSTClick through the button group.
    rgSTCustom->setChecked(true);
    ShowCoordinates();
    UpdateSubwooferControls();
}

TformLSSetup::~TformLSSetup()
{
    if (formLSSetup == this)
        formLSSetup = nullptr;
}

// Controls from the room

void TformLSSetup::ShowCoordinates()
{
    const TRealRoom &room = *workingRoom;
    const point2D spot = room.GetSweetSpot();
    ShowText(eSSX, FixedText(ToUser(spot.x)));
    ShowText(eSSY, FixedText(ToUser(spot.y)));
    // -1 means no loudspeaker is chosen in the combo.
    const int chosen = cbL->currentIndex();
    if (chosen < 0)
    {
        ShowText(eLX, FixedText(ToUser(spot.x)));
        ShowText(eLY, FixedText(ToUser(spot.y)));
        cbActive->setChecked(false);
        cbActive->setEnabled(false);
        return;
    }
    bool active = false;
    const point2D position = room.GetLoudspeaker(chosen, active);
    ShowText(eLX, FixedText(ToUser(position.x)));
    ShowText(eLY, FixedText(ToUser(position.y)));
    cbActive->setChecked(active);
    // Active can be toggled only where the room would accept the change: withdrawing an active
    // loudspeaker, or binding an inactive one.
    cbActive->setEnabled((active && room.CanWithdraw(chosen)) || (!active && room.CanBind(chosen)));
}

void TformLSSetup::UpdateSubwooferControls()
{
    // The subwoofer is offered only once at least one of the six loudspeakers is withdrawn. With 5
    // active it is enabled, with 6 it is not.
    const bool withdrawn = workingRoom->GetActiveCount() < 6;
    cbSubwoofer->setEnabled(withdrawn);
    const bool on = cbSubwoofer->isChecked() && withdrawn;
    for (QWidget *control :
         std::initializer_list<QWidget *>{lFreq1, eFreq, udFreq, lFreq2, rbLR, rbBUT, cbOrder, lOrder})
        control->setEnabled(on);
}

void TformLSSetup::FillOrders(int type)
{
    // The blocker keeps clear and addItems from emitting index changes while the list is rebuilt.
    const QSignalBlocker block(cbOrder);
    cbOrder->clear();
    if (type == 0)
        cbOrder->addItems({"6", "12", "18", "24", "48"});
    else
        cbOrder->addItems({"12", "24", "48"});
}

void TformLSSetup::ShowCrossover()
{
    const TRealRoom &room = *workingRoom;
    {
        // Blocking keeps rbClick from running while the stored type is shown. A filterType other
        // than 0 or 1 leaves the radios as they were.
        const QSignalBlocker block(groupFilter);
        if (room.filterType == 1)
            rbLR->setChecked(true);
        else if (room.filterType == 0)
            rbBUT->setChecked(true);
    }
    // The type comes from the radios rather than from filterType, so a stored type that matches
    // neither radio still gets a matching order list.
    const int type = rbBUT->isChecked() ? 0 : 1;
    FillOrders(type);
    const QSignalBlocker block(cbOrder);
    cbOrder->setCurrentIndex(OrderEntry(type, room.filterOrder));
}

void TformLSSetup::ShowSetup()
{
    const TRealRoom &room = *workingRoom;
    {
        const QSignalBlocker block(groupST);
        // Setup types above Custom check no radio. rgSTClick then still runs once, directly,
        // because the group's signal was blocked.
        if (room.setupType <= TRealRoom::Custom)
            groupST->button(2 - room.setupType)->setChecked(true);
    }
    rgSTClick();
    cbAuto->setChecked(room.autoSS);
    cbSubwoofer->setChecked(room.subwoofer);
    // The up-down's own position stays within 20 to 500 Hz, the same range udFreqClick keeps.
    udFreqPosition = std::clamp(TRealRoom::Truncated(room.cutoffFreq), 20, 500);
    // The field shows the cutoff cut to a whole number, for example 150.7 shows as "150". Its
    // textChanged reaches eFreqChange, which callers silence with updating.
    eFreq->setText(QString::number(std::trunc(static_cast<double>(room.cutoffFreq)), 'f', 0));
    ShowCrossover();
}

// Showing and closing

void TformLSSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, which come from the window system, are skipped. Only the program's
    // own show fits the bounds and takes a new backup.
    if (event->spontaneous())
        return;
    // Stored bounds may lie off the screens of today or exceed them: the whole frame is fitted.
    const QRect fitted = WindowPlacement::FitBounds(this, x(), y(), width(), height(), parentWidget());
    resize(fitted.size());
    move(fitted.topLeft());
    FormShow();
}

void TformLSSetup::FormShow()
{
    // The backup is taken before anything else, so Cancel or closing returns the room to exactly
    // this state.
    backupRoom->CopyFrom(*workingRoom);
    // Setting the controls fires their handlers. With updating set, those handlers only refresh
    // the controls and leave the room alone.
    updating = true;
    ShowSetup();
    ShowCoordinates();
    UpdateSubwooferControls();
    updating = false;
    // The mouse readouts name the distance unit of today (the settings may have chosen feet).
    const QString unit = UnitText();
    // The readouts are reset only when their unit text differs from the current unit.
    if (!stX->text().endsWith(unit))
    {
        stX->setText("X: " + FixedText(0.0f) + unit);
        stY->setText("Y: " + FixedText(0.0f) + unit);
    }
    workingRoom->Compose();
    workingRoom->Show();
}

void TformLSSetup::done(int result)
{
    // Every close path (OK, Cancel, Escape, the title bar's close) ends in done, so the restore
    // and any unfinished drag are always handled.
    FormClose();
    QDialog::done(result);
}

void TformLSSetup::FormClose()
{
    workingRoom->EndDrag();
    // After OK this copies back the setup that Button9Click just made the backup, so the accepted
    // setup stays. Otherwise it undoes every edit since FormShow.
    workingRoom->CopyFrom(*backupRoom);
    workingRoom->Show();
    SetCursorKind(TRealRoom::CursorDefault);
}

void TformLSSetup::Button9Click()
{
    ApplySetup();
    // This must come before accept, whose done copies the backup into the working room.
    backupRoom->CopyFrom(*workingRoom);
    accept();
}

void TformLSSetup::Button6Click()
{
    reject();
}

void TformLSSetup::keyPressEvent(QKeyEvent *event)
{
    // Enter applies a typed coordinate (the field's own handler); it never closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling, including Escape, which rejects and closes.
    QDialog::keyPressEvent(event);
}

// The plan

void TformLSSetup::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TformLSSetup::FormResize()
{
    // At DesignSize, 625 by 482, o is 24, byWidth is 625-24-16-8-185-8 = 384 and byHeight is
    // 482-24-16-8-25-8 = 401. The plan is therefore 384 square, the right strip sits at x 408 and
    // the row below at y 432.
    const int o = Margin + Strip;
    // The plan stays square: the largest square that leaves room for the panel at the right edge,
    // the strips and the row below.
    const int byWidth = width() - o - Strip - Margin - PanelWidth - Margin;
    const int byHeight = height() - o - Strip - Margin - RowHeight - Margin;
    // A plan smaller than both rulers plus two pixels is never used, even when the window leaves
    // less room.
    const int pixels = std::max(std::min(byWidth, byHeight), 2 * TRealRoom::kRuler + 2);
    BitBtn2->setGeometry(Margin, o, Strip, pixels);
    BitBtn1->setGeometry(o + pixels, o, Strip, pixels);
    BitBtn3->setGeometry(o, Margin, pixels, Strip);
    BitBtn4->setGeometry(o, o + pixels, pixels, Strip);
    bottomRow->setGeometry(Margin, o + pixels + Strip + Margin, o + pixels + Strip - Margin, RowHeight);
    rightPanel->setGeometry(width() - Margin - PanelWidth, Margin, PanelWidth, height() - 2 * Margin);
    const int origin = BitBtn2->x() + BitBtn2->width();
    // The viewport is rebuilt only when the plan's size or origin has moved, or when no image
    // exists yet. The width passed, the right strip's x minus the origin, equals pixels.
    if (pixels != workingRoom->viewPixels || origin != workingRoom->viewOrigin ||
        workingRoom->ScreenImage().isNull())
        workingRoom->SetViewport(BitBtn1->x() - origin, origin);
    update();
}

void TformLSSetup::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    workingRoom->Paint(painter);
}

QPoint TformLSSetup::ViewPixel(QPoint at) const
{
    // The plan starts just after the left strip. The top strip is as thick as the left one, so the
    // same offset o serves both axes.
    const int o = BitBtn2->x() + BitBtn2->width();
    return at - QPoint(o, o);
}

void TformLSSetup::mousePressEvent(QMouseEvent *event)
{
    FormMouseDown(event->button(), event->position().toPoint(), false);
}

void TformLSSetup::mouseDoubleClickEvent(QMouseEvent *event)
{
    FormMouseDown(event->button(), event->position().toPoint(), true);
}

void TformLSSetup::mouseMoveEvent(QMouseEvent *event)
{
    FormMouseMove(event->position().toPoint(), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TformLSSetup::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FormMouseUp();
}

void TformLSSetup::FormMouseDown(Qt::MouseButton button, QPoint at, bool doubleClick)
{
    const QPoint p = ViewPixel(at);
    TRealRoom &room = *workingRoom;
    // Any button, the right one included, selects the loudspeaker under the pointer and shows it
    // in the combo. -1 means none is there.
    selectedLoudspeaker = room.LoudspeakerAt(p.x(), p.y());
    if (selectedLoudspeaker >= 0)
    {
        cbL->setCurrentIndex(selectedLoudspeaker);
        ShowCoordinates();
    }
    // Presses beside the plan (the dialog's free space) edit nothing.
    const bool onPlan = p.x() >= 0 && p.y() >= 0 && p.x() <= room.viewPixels && p.y() <= room.viewPixels;
    if (button == Qt::LeftButton && (onPlan || room.editMode == TRealRoom::Dragging))
    {
        room.MouseDown(p.x(), p.y(), doubleClick);
        // Closing the walls of a Custom room fits the sweet spot into them.
        ShowCoordinates();
    }
}

void TformLSSetup::FormMouseMove(QPoint at, bool shift)
{
    const QPoint p = ViewPixel(at);
    TRealRoom &room = *workingRoom;
    const QString unit = UnitText();
    stX->setText("X: " + FixedText(ToUser(room.ColumnToX(p.x()))) + unit);
    stY->setText("Y: " + FixedText(ToUser(room.RowToY(p.y()))) + unit);
    // The room reports which cursor fits the point under the pointer. ShowCoordinates then lets
    // the fields follow a dragged point on every move.
    const std::uint8_t kind = room.MouseMove(p.x(), p.y(), shift);
    ShowCoordinates();
    SetCursorKind(kind);
}

void TformLSSetup::FormMouseUp()
{
    TRealRoom &room = *workingRoom;
    // The mode must be read before EndDrag ends the drag.
    const bool dragging = room.editMode == TRealRoom::Dragging;
    room.EndDrag();
    // While dragged, a point is drawn on top of the others; released, it takes its own place
    // again (an ITU ring no longer covers the loudspeakers' numbers).
    if (dragging)
    {
        room.Compose();
        room.Show();
    }
    SetCursorKind(TRealRoom::CursorDefault);
}

void TformLSSetup::SetCursorKind(std::uint8_t kind)
{
    switch (kind)
    {
    case TRealRoom::CursorHand:
        setCursor(Qt::PointingHandCursor);
        break;
    case TRealRoom::CursorRotate:
        // Without skin bitmaps the rotate cursor falls back to the plain arrow.
        setCursor(SkinBitmaps != nullptr ? SkinBitmaps->RotateCursor() : QCursor(Qt::ArrowCursor));
        break;
    case TRealRoom::CursorCross:
        setCursor(Qt::CrossCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// The popup

void TformLSSetup::contextMenuEvent(QContextMenuEvent *event)
{
    // The plan is painted on the dialog itself and is no child widget. Right clicks over the panel
    // or the buttons are left to those widgets.
    if (childAt(event->pos()) != nullptr)
    {
        event->ignore();
        return;
    }
    PopupMenu1Popup(event->pos());
    PopupMenu1->popup(event->globalPos());
}

void TformLSSetup::PopupMenu1Popup(QPoint at)
{
    const TRealRoom &room = *workingRoom;
    Undo1->setEnabled(room.CanUndo());
    const QPoint p = ViewPixel(at);
    // The choice is kept in selectedLoudspeaker for the swap, Withdraw and Bind actions. -1 hides
    // all three.
    selectedLoudspeaker = room.LoudspeakerAt(p.x(), p.y());
    const bool loudspeaker = selectedLoudspeaker >= 0;
    Swap1->menuAction()->setVisible(loudspeaker);
    SwitchOff1->setVisible(false);
    SwitchOn1->setVisible(false);
    if (loudspeaker)
    {
        // Only other active loudspeakers are offered as swap targets.
        for (int k = 0; k < 6; ++k)
            Loudspeaker[k]->setVisible(room.IsActive(k) && k != selectedLoudspeaker);
        SwitchOff1->setVisible(room.CanWithdraw(selectedLoudspeaker));
        SwitchOn1->setVisible(room.CanBind(selectedLoudspeaker));
    }
    // The obstacle under the pointer is kept for Delete, and -1 hides it.
    selectedObstacle = room.ObstacleAt(p.x(), p.y());
    Delete1->setVisible(selectedObstacle >= 0);
}

void TformLSSetup::ShowWithdrawRefusal()
{
    OperatorMessages::Current().Information("You can not switch off more loudspeakers.");
}

void TformLSSetup::SwitchOff1Click()
{
    // Withdraw returns false when the room refuses to switch off one more loudspeaker.
    if (workingRoom->Withdraw(selectedLoudspeaker))
        cbActive->setChecked(false);
    else
        ShowWithdrawRefusal();
    UpdateSubwooferControls();
    ShowCoordinates();
}

void TformLSSetup::SwitchOn1Click()
{
    workingRoom->Bind(selectedLoudspeaker);
    cbActive->setChecked(true);
    UpdateSubwooferControls();
    ShowCoordinates();
}

// Setup type, loudspeakers and sweet spot

void TformLSSetup::bArrangeClick()
{
    workingRoom->ArrangeCircle();
    workingRoom->Compose();
    workingRoom->Show();
    ShowCoordinates();
}

void TformLSSetup::rgSTClick()
{
    const int index = groupST->checkedId();
    // Arrange is only offered for Custom (id 0), and Auto sweet spot only for Fixed (id 2).
    bArrange->setEnabled(index == 0);
    cbAuto->setEnabled(index == 2);
    ShowCoordinates();
    // When called from ShowSetup, updating is set and the room's type stays as stored. -1, no
    // radio checked, changes nothing.
    if (!updating && index >= 0)
        workingRoom->SetSetupType(static_cast<std::uint8_t>(2 - index));
    UpdateSubwooferControls();
    ShowCoordinates();
}

void TformLSSetup::cbAutoClick()
{
    if (!updating)
        workingRoom->SetAutoSweetSpot(cbAuto->isChecked());
    ShowCoordinates();
}

void TformLSSetup::cbActiveMouseUp()
{
    const int chosen = cbL->currentIndex();
    if (chosen < 0)
        return;
    // The clicked signal comes only from the operator. A refused withdrawal puts the check back,
    // since the loudspeaker stays active.
    if (cbActive->isChecked())
        workingRoom->Bind(chosen);
    else if (!workingRoom->Withdraw(chosen))
    {
        ShowWithdrawRefusal();
        cbActive->setChecked(true);
    }
    UpdateSubwooferControls();
    ShowCoordinates();
}

void TformLSSetup::TypedPosition(int index, QLineEdit *xEdit, QLineEdit *yEdit)
{
    // Both fields must hold a usable number, otherwise nothing is moved.
    const auto x = TypedSingle(xEdit->text());
    const auto y = TypedSingle(yEdit->text());
    if (x && y)
    {
        // Conversion from the operator's unit can still overflow a float, which the finite check
        // below catches.
        const float mx = FromUser(*x);
        const float my = FromUser(*y);
        if (std::isfinite(mx) && std::isfinite(my))
            workingRoom->SetPointPosition(index, mx, my);
    }
    // All four fields are cleared, so ShowText updates them again. ShowCoordinates then shows what
    // the room accepted, and a refused entry goes back to the stored value.
    for (QLineEdit *edit : {eLX, eLY, eSSX, eSSY})
        edit->setModified(false);
    ShowCoordinates();
}

void TformLSSetup::eLKeyDown()
{
    // With no loudspeaker chosen the index is -1, the same index eSSKeyDown passes for the sweet
    // spot, which those fields then show.
    TypedPosition(cbL->currentIndex(), eLX, eLY);
}

void TformLSSetup::eSSKeyDown()
{
    TypedPosition(-1, eSSX, eSSY);
}

// Subwoofer

void TformLSSetup::cbSubwooferClick()
{
    const bool on = cbSubwoofer->isChecked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{lFreq1, eFreq, udFreq, lFreq2, rbLR, rbBUT, cbOrder, lOrder})
        control->setEnabled(on);
    if (!updating)
        workingRoom->SetSubwoofer(on);
}

void TformLSSetup::eFreqChange()
{
    if (updating)
        return;
    // Each change that parses sets the cutoff at once. Text that does not parse leaves the stored
    // cutoff unchanged.
    if (const auto hz = TypedSingle(eFreq->text()))
        workingRoom->SetCutoffFreq(*hz);
}

// For example, a field holding "153" steps up to 163. "abc" steps from the last position, and
// "600" is clamped to 500 and stays at 500.
void TformLSSetup::udFreqClick(int direction)
{
    // The up-down steps from the number in its field, as far as that is a whole number.
    if (const auto typed = XmlElement::ParseInteger(eFreq->text().toStdString()))
        udFreqPosition = static_cast<int>(std::clamp<long long>(*typed, 20, 500));
    udFreqPosition = std::clamp(udFreqPosition + 10 * direction, 20, 500);
    eFreq->setText(QString::number(udFreqPosition));
}

void TformLSSetup::rbClick()
{
    // The old entry must be read before FillOrders clears the list.
    const int entry = cbOrder->currentIndex();
    const int type = rbBUT->isChecked() ? 0 : 1;
    FillOrders(type);
    if (!updating)
        workingRoom->SetFilterType(static_cast<std::uint8_t>(type));
    // A chosen entry maps to a similar slope under the new type. Linkwitz-Riley 12, 24 and 48
    // become Butterworth entries 1, 3 and 4 (12, 24, 48). Butterworth 6, 12, 18, 24 and 48 become
    // Linkwitz-Riley 12, 12, 24, 24 and 48.
    const QSignalBlocker block(cbOrder);
    if (entry < 0)
        // No order chosen: the entry that shows the stored order under the new type, if any; what
        // it shows is what is stored.
        cbOrder->setCurrentIndex(OrderEntry(type, workingRoom->filterOrder));
    else
        cbOrder->setCurrentIndex(type == 0 ? std::min(2 * entry + 1, 4) : std::min(entry / 2, 2));
    // Called directly, because the blocker and the activated signal would otherwise leave the room
    // with the old type's order.
    cbOrderChange();
}

void TformLSSetup::cbOrderChange()
{
    // A missing entry gives -1, which is never stored.
    const int order = OrderValue(rbBUT->isChecked() ? 0 : 1, cbOrder->currentIndex());
    if (!updating && order > 0)
        workingRoom->SetFilterOrder(order);
}

// Files

void TformLSSetup::Button7Click()
{
    // Only the room is cleared here; the panel's controls are left as they are.
    workingRoom->Clear();
}

void TformLSSetup::Button4Click()
{
    const auto file = FileDialogs::Current().OpenFileName("Open", ProgramFolder::File("setups"), FileFilter);
    if (!file)
        return;
    XmlDocument document;
    try
    {
        // A file that does not load is reported through the same XmlError path as a setup that
        // does not read.
        if (!document.LoadFile(*file, XmlFormat::LoudspeakerSetup))
            throw XmlError("not an XML document");
        ReadSetup(document.Root());
    }
    catch (const XmlError &)
    {
        OperatorMessages::Current().Error("File is not correct!");
        return;
    }
    // Only a file that read correctly becomes the default name for the next save.
    saveFile = *file;
}

void TformLSSetup::Button5Click()
{
    auto file = FileDialogs::Current().SaveFileName("Save As", ProgramFolder::File("setups"), FileFilter, "vls",
                                                    saveFile);
    if (!file)
        return;
    // A name typed without an extension gets .vls.
    if (!file->has_extension())
        file->replace_extension(".vls");
    XmlDocument document;
    document.LoadText("<vls/>");
    WriteSetup(document.Root());
    try
    {
        // The writer removes its own temporary file when the save fails.
        document.SaveFileReplacing(*file, FileWriting::TemporaryBeside(*file));
    }
    catch (const XmlError &)
    {
        OperatorMessages::Current().Error("Error!");
        return;
    }
    // saveFile changes only after a successful write.
    saveFile = *file;
}

void TformLSSetup::ReadSetup(const XmlElement &element)
{
    // The setup is read completely before the room is touched, so a read that throws leaves the
    // room as it was.
    const LoudspeakerSetup setup = LoudspeakerSetup::Read(element);
    // The flag silences control handlers while ShowSetup refills them from the new setup.
    updating = true;
    workingRoom->SetSetup(setup);
    ShowSetup();
    ShowCoordinates();
    UpdateSubwooferControls();
    updating = false;
}

void TformLSSetup::WriteSetup(XmlElement element) const
{
    workingRoom->GetSetup().Write(element);
}

// The hand-over

void TformLSSetup::ApplySetup()
{
    const TRealRoom &room = *workingRoom;
    std::vector<point2D> activePositions;
    std::vector<int> activeOutputs;
    std::vector<point2D> inactivePositions;
    std::vector<int> inactiveOutputs;
    // Output k belongs to loudspeaker k. Each loudspeaker goes into the active or inactive lists
    // in index order, so positions and outputs stay paired.
    for (int k = 0; k < TRealRoom::kLoudspeakers; ++k)
    {
        bool active = false;
        const point2D position = room.GetLoudspeaker(k, active);
        (active ? activePositions : inactivePositions).push_back(position);
        (active ? activeOutputs : inactiveOutputs).push_back(k);
    }
    const point2D centre = room.GetSweetSpot();
    const float azimuth = room.sweetSpot->azimuth;
    // The virtual room gets the active and inactive loudspeakers with the subwoofer's crossover.
    // The inactive outputs are passed again for the subwoofer.
    if (virtualRoom != nullptr)
        virtualRoom->SetSpeakerSet(std::make_unique<speakerset>(activePositions, activeOutputs, centre, azimuth,
                                                                inactivePositions, inactiveOutputs),
                                   room.subwoofer, inactiveOutputs, room.cutoffFreq, room.filterType,
                                   room.filterOrder);
    // The calibration room gets only the active loudspeakers, their count and the sweet spot's
    // azimuth.
    if (formCalibration != nullptr)
        formCalibration->GetRoom()->SetLoudspeakers(centre, activePositions, activeOutputs,
                                                    static_cast<int>(activeOutputs.size()), azimuth);
    // A withdrawn loudspeaker's output stays on only to carry the subwoofer.
    if (formMaster != nullptr)
        for (int k = 0; k < TRealRoom::kLoudspeakers; ++k)
        {
            INOUT::TOutput &output = *formMaster->outputs[k];
            // With the subwoofer on, every output stays enabled. Otherwise a withdrawn
            // loudspeaker's output is disabled.
            if (room.IsActive(k) || room.subwoofer)
                output.Enable();
            else
                output.Disable();
        }
}

void TformLSSetup::UpdateUnits()
{
    // After a unit change the plan is redrawn from its background up, and the fields are shown in
    // the new unit.
    workingRoom->DrawBackground();
    workingRoom->Compose();
    workingRoom->Show();
    ShowCoordinates();
    stX->setText("X: 0" + UnitText());
    stY->setText("Y: 0" + UnitText());
}

void TformLSSetup::LoadSettings(const XmlElement &element)
{
    const int width = element.ReadInt("width");
    const int height = element.ReadInt("height");
    const int top = element.ReadInt("top");
    const int left = element.ReadInt("left");
    // Stored bounds may be anything (a position of INT_MAX would overflow the window's own
    // rectangle): they come onto a screen before Qt's integer geometry takes them.
    const QRect bounds = WindowPlacement::FitBounds(this, left, top, width, height, parentWidget());
    move(bounds.topLeft());
    resize(bounds.size());
    // The setup is read after the bounds are fitted. It sits under the same "settings" child that
    // SaveSettings writes.
    ReadSetup(element.Child("settings"));
}

void TformLSSetup::SaveSettings(XmlElement element)
{
    // The same names LoadSettings reads: the setup under "settings", then the window's position
    // and size.
    WriteSetup(element.Add("settings"));
    element.AddInt("left", x());
    element.AddInt("top", y());
    element.AddInt("width", width());
    element.AddInt("height", height());
}
