/*
 * A modal MIDI setup dialog with three pages: the input device, a signed time-code offset beside a
 * live time-code and frame-rate display, and a table of control ids each tied to a MIDI channel
 * and controller. Picking a device opens it at once on the MIDI dispatcher, while offset, mapping
 * rows and acceleration reach the dispatchers only on OK or Apply; Cancel reopens the device that
 * was open at show or at the last Apply. Each show refills every widget from the dispatchers with
 * `filling` set and starts a poll of the time-code labels; done stops that poll and learn mode.
 * Learn writes a received channel and controller into the selected row through AssignLearnedEvent.
 * LoadSettings and SaveSettings move the same state between the dispatchers and an XML element.
 */
#include "automation/TformSyncSetup.h"

#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "shell/ToolControls.h"
#include "widgets/TSpeedButton.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

TformSyncSetup *formSyncSetup = nullptr;

namespace
{

// The poll interval of the time-code and frame-rate labels while the dialog is shown.
constexpr int TimerMs = 20;
// Item data roles on column 0 of each row: the control id, the zero-based channel and the
// controller; -1 in channel or controller means unassigned, which is what a newly added row holds.
constexpr int IdRole = Qt::UserRole;
constexpr int ChannelRole = Qt::UserRole + 1;
constexpr int ControllerRole = Qt::UserRole + 2;

// One entry of the Add menu: its submenu path ("Effects|Channel 1|Flanger"), its caption ("-"
// for a separator) and the id it adds.
struct MenuEntry
{
    // Levels are separated by '|'; BuildAddMenu makes one submenu per distinct prefix, so entries
    // with equal paths share a submenu.
    std::string path;
    std::string caption;
    // -1 marks a separator, for which BuildAddMenu adds no action.
    ControlId id;
};

// The Add menu in menu order, 121 leaves. The captions are the dialog's own (the flanger's
// "On/0ff" and the two blanks of "Automove 2  Start/Stop" included).
std::vector<MenuEntry> AddMenuEntries()
{
    std::vector<MenuEntry> entries;
    const auto add = [&](const std::string &path, const std::string &caption, ControlId id)
    { entries.push_back({path, caption, id}); };
    // Separators carry id -1, which BuildAddMenu recognises by id < 0.
    const auto separator = [&](const char *path) { add(path, "-", -1); };

    const char *movers[] = {"Automove|Source 1", "Automove|Source 2", "Automove|Listener"};
    // For mover k the speed id is 500 + k and the other ids step by 20: Source 2 (k = 1) gets 501
    // for speed and 1520 to 1525 for direction and the five start/stop switches.
    for (int k = 0; k < 3; ++k)
    {
        const char *path = movers[k];
        add(path, "Automove Speed", 500 + k);
        add(path, "Automove Direction", 1500 + 20 * k);
        separator(path);
        add(path, "Automove 1 Start/Stop", 1501 + 20 * k);
        add(path, k == 0 ? "Automove 2  Start/Stop" : "Automove 2 Start/Stop", 1502 + 20 * k);
        add(path, "Automove 3 Start/Stop", 1503 + 20 * k);
        add(path, "Automove 4 Start/Stop", 1504 + 20 * k);
        add(path, "Automove 5 Start/Stop", 1505 + 20 * k);
    }

    const char *flangers[] = {"Effects|Channel 1|Flanger", "Effects|Channel 2|Flanger"};
    const char *vibratos[] = {"Effects|Channel 1|Vibrato", "Effects|Channel 2|Vibrato"};
    const char *choruses[] = {"Effects|Channel 1|Chorus", "Effects|Channel 2|Chorus"};
    const char *equalisers[] = {"Effects|Channel 1|EQ", "Effects|Channel 2|EQ"};
    for (int c = 0; c < 2; ++c)
    {
        const ControlId knobs = 20 * c;    // effect knobs of channel 2 lie 20 above
        const ControlId switches = 10 * c; // its effect switches 10 above
        add(flangers[c], c == 0 ? "On/0ff" : "On/Off", 1001 + switches);
        add(flangers[c], "Strong", 1002 + switches);
        separator(flangers[c]);
        const char *flanger[] = {"Level", "Rate", "Delay", "Depth", "Feedback", "Mix"};
        // Knob ids per channel: flanger 0 to 5, vibrato 6 to 9, chorus 10 to 14; channel 2's
        // chorus Mix is 20 + 10 + 4 = 34.
        for (int i = 0; i < 6; ++i)
            add(flangers[c], flanger[i], knobs + i);

        add(vibratos[c], "On/Off", 1003 + switches);
        separator(vibratos[c]);
        const char *vibrato[] = {"Level", "Rate", "Delay", "Mix"};
        for (int i = 0; i < 4; ++i)
            add(vibratos[c], vibrato[i], knobs + 6 + i);

        add(choruses[c], "On/Off", 1004 + switches);
        separator(choruses[c]);
        const char *chorus[] = {"Level", "Rate", "Delay", "Depth", "Mix"};
        for (int i = 0; i < 5; ++i)
            add(choruses[c], chorus[i], knobs + 10 + i);

        // The low shelf is 108/109 and the high shelf 100/101, as their names say.
        const char *eq = equalisers[c];
        // Channel 2's EQ knobs start at 120, so its Mid 1 Gain is 124; the EQ on/off ids step by 1
        // per channel (1100, 1101), not by 10 like the other effect switches.
        const ControlId band = 100 + 20 * c;
        add(eq, "On/Off", 1100 + c);
        separator(eq);
        add(eq, "Low Freq", band + 8);
        add(eq, "Low Gain", band + 9);
        separator(eq);
        add(eq, "Mid 1 Freq", band + 2);
        add(eq, "Mid 1 Q", band + 3);
        add(eq, "Mid 1 Gain", band + 4);
        separator(eq);
        add(eq, "Mid 2 Freq", band + 5);
        add(eq, "Mid 2 Q", band + 6);
        add(eq, "Mid 2 Gain", band + 7);
        separator(eq);
        add(eq, "High Freq", band);
        add(eq, "High Gain", band + 1);
    }

    // Output mutes are 1300 to 1305 and output volumes 4000 to 4005, for outputs 1 to 6.
    for (int i = 0; i < 6; ++i)
        add("Master|Outputs", "Mute " + std::to_string(i + 1), 1300 + i);
    separator("Master|Outputs");
    for (int i = 0; i < 6; ++i)
        add("Master|Outputs", "Volume " + std::to_string(i + 1), 4000 + i);
    add("Master|Inputs", "Mute 1", 1310);
    add("Master|Inputs", "Mute 2", 1311);

    add("Movement|Source 1", "Fx", 5000);
    add("Movement|Source 1", "Fy", 5001);
    add("Movement|Source 2", "Fx", 5002);
    add("Movement|Source 2", "Fy", 5003);
    add("Movement|Listener", "Fx", 5004);
    add("Movement|Listener", "Fy", 5005);
    add("Movement|Listener", "Azimuth", 5006);
    add("Movement|Listener", "Reference", 5007);

    add("Playlist Manager", "Play", 902);
    add("Playlist Manager", "Stop", 903);
    add("Playlist Manager", "Next", 904);
    // Entries follow button order, not id order: Previous is 901 and Sync 900.
    add("Playlist Manager", "Previous", 901);
    add("Playlist Manager", "Sync", 900);

    const char *spatial[] = {"Spatial Effects|Channel 1", "Spatial Effects|Channel2"};
    const char *spatialCaptions[] = {"Spatial EQ On/Off", "Spatial Flanger On/Off", "Spatial Vibrato On/Off",
                                     "Spatial Chorus On/Off"};
    // Spatial switches are 1200 to 1203 on channel 1 and 1220 to 1223 on channel 2.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            add(spatial[c], spatialCaptions[i], 1200 + 20 * c + i);

    add("Virtual Model", "Boom On/Off", 1401);
    add("Virtual Model", "Modulation On/Off", 1400);
    add("Virtual Model", "Late Reverb Predelay", 300);
    add("Virtual Model", "Reverb Colour", 301);
    add("Virtual Model", "Late Reverb Volume", 302);
    return entries;
}

} // namespace

// The widgets are created unparented in the initialiser list and taken over by Qt as they are laid
// out; midi is the dispatcher singleton, used without a null check throughout the dialog.
TformSyncSetup::TformSyncSetup(QWidget *owner)
    : QDialog(owner), pc(new QTabWidget(this)), cbIns(new QComboBox), meOffset(new QLineEdit),
      sbPlus(new TSpeedButton), sbMinus(new TSpeedButton), stT(new QLabel("00:00:00:00")), lFps(new QLabel("--")),
      lv(new QTreeWidget), bAdd(new QPushButton("Add...")), bDelete(new QPushButton("Delete")),
      cbCH(new QComboBox), cbCC(new QComboBox), sbLearn(new TSpeedButton), tbAcceleration(new QSlider(Qt::Horizontal)),
      bOK(new QPushButton("OK")), bCancel(new QPushButton("Cancel")), bApply(new QPushButton("Apply")),
      timer(new QTimer(this)), PopupMenu1(new QMenu(this)), midi(MIDIDispatcher::GetInstance())
{
    setObjectName("formSyncSetup");
    setWindowTitle("MIDI Setup");
    setModal(true);
    setFixedSize(343, 288);

    // Page "General".
    auto *general = new QWidget;
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(new QLabel("MIDI Input:"));
    cbIns->setObjectName("cbIns");
    generalLayout->addWidget(cbIns);
    generalLayout->addStretch();

    // Page "Sync".
    auto *sync = new QWidget;
    auto *syncLayout = new QGridLayout(sync);
    meOffset->setObjectName("meOffset");
    // Digits only, as hh:mm:ss:mmm; with blank character '0' the display text keeps every column
    // filled, which ReadOffset's fixed-column parse relies on.
    meOffset->setInputMask("99:99:99:999;0");
    meOffset->setText("00:00:00:000");
    meOffset->setFixedWidth(110);
    sbPlus->setObjectName("sbPlus");
    sbPlus->setText("+");
    sbMinus->setObjectName("sbMinus");
    sbMinus->setText("-");
    // The exclusive group turns + and - into a sign switch that ReadOffset reads; both buttons go
    // to sbPlusClick, which only enables Apply.
    auto *sign = new QButtonGroup(this);
    for (QToolButton *button : {sbPlus, sbMinus})
    {
        button->setCheckable(true);
        button->setFixedSize(22, 22);
        sign->addButton(button);
    }
    sign->setExclusive(true);
    sbPlus->setChecked(true);
    auto *offsetRow = new QHBoxLayout;
    offsetRow->addWidget(sbPlus);
    offsetRow->addWidget(sbMinus);
    offsetRow->addWidget(meOffset);
    offsetRow->addWidget(new QLabel("ms"));
    offsetRow->addStretch();
    syncLayout->addWidget(new QLabel("Offset:"), 0, 0);
    syncLayout->addLayout(offsetRow, 0, 1);
    stT->setObjectName("stT");
    QFont courier(QStringLiteral("Courier"), 16);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setBold(true);
    stT->setFont(courier);
    lFps->setObjectName("lFps");
    syncLayout->addWidget(new QLabel("MTC time:"), 1, 0);
    syncLayout->addWidget(stT, 1, 1);
    syncLayout->addWidget(new QLabel("FPS:"), 2, 0);
    syncLayout->addWidget(lFps, 2, 1);
    syncLayout->setRowStretch(3, 1);

    // Page "Control".
    auto *control = new QWidget;
    auto *controlLayout = new QGridLayout(control);
    lv->setObjectName("lv");
    lv->setColumnCount(2);
    lv->setHeaderLabels({"Control", "MIDI Event"});
    lv->header()->resizeSection(0, 220);
    // "MIDI Event" takes the rest of the row, which holds its longest text ("CH 16 CC 127").
    lv->header()->setStretchLastSection(true);
    lv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lv->setRootIsDecorated(false);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter lets the Delete key remove the selected row (see eventFilter).
    lv->installEventFilter(this);
    controlLayout->addWidget(lv, 0, 0, 1, 4);
    bAdd->setObjectName("bAdd");
    bDelete->setObjectName("bDelete");
    cbCH->setObjectName("cbCH");
    cbCC->setObjectName("cbCC");
    for (int channel = 1; channel <= 16; ++channel)
        cbCH->addItem("CH " + QString::number(channel));
    for (int controller = 0; controller <= 127; ++controller)
        cbCC->addItem("CC " + QString::number(controller));
    // Index -1 leaves the boxes blank until a row is selected; cbCH index i reads "CH i+1", so the
    // index equals the stored zero-based channel, and cbCC's index equals the controller number.
    cbCH->setCurrentIndex(-1);
    cbCC->setCurrentIndex(-1);
    sbLearn->setObjectName("sbLearn");
    sbLearn->setText("Learn");
    sbLearn->setCheckable(true);
    controlLayout->addWidget(bAdd, 1, 0);
    controlLayout->addWidget(bDelete, 1, 1);
    controlLayout->addWidget(cbCH, 1, 2);
    controlLayout->addWidget(cbCC, 1, 3);
    tbAcceleration->setObjectName("tbAcceleration");
    // Values 1 to 100 stand for acceleration 0.01 to 1.0: OK and Apply multiply by 0.01, and
    // FormShow passes 100.0 to show the stored value.
    tbAcceleration->setRange(1, 100);
    tbAcceleration->setValue(1);
    auto *accelerationRow = new QHBoxLayout;
    accelerationRow->addWidget(new QLabel("Acceleration:"));
    accelerationRow->addWidget(tbAcceleration, 1);
    accelerationRow->addWidget(sbLearn);
    controlLayout->addLayout(accelerationRow, 2, 0, 1, 4);

    pc->setObjectName("pc");
    pc->addTab(general, "General");
    pc->addTab(sync, "Sync");
    pc->addTab(control, "Control");
    pc->setCurrentIndex(0);

    bOK->setObjectName("bOK");
    bCancel->setObjectName("bCancel");
    bApply->setObjectName("bApply");
    // Every edit handler enables Apply; FormShow and bApplyClick disable it again.
    bApply->setEnabled(false);
    bOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    buttons->addWidget(bApply);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pc, 1);
    layout->addLayout(buttons);

    timer->setInterval(TimerMs);
    PopupMenu1->setObjectName("PopupMenu1");
    BuildAddMenu();

    connect(timer, &QTimer::timeout, this, &TformSyncSetup::timerTimer);
    // activated fires only on a user's choice, not on FormShow's setCurrentIndex, so refilling the
    // list opens no device.
    connect(cbIns, &QComboBox::activated, this, &TformSyncSetup::cbInsChange);
    // textEdited fires only on typing, so ShowOffset's setText does not re-enter meOffsetChange.
    connect(meOffset, &QLineEdit::textEdited, this, &TformSyncSetup::meOffsetChange);
    connect(sbPlus, &QToolButton::clicked, this, &TformSyncSetup::sbPlusClick);
    connect(sbMinus, &QToolButton::clicked, this, &TformSyncSetup::sbPlusClick);
    connect(bOK, &QPushButton::clicked, this, &TformSyncSetup::bOKClick);
    connect(bApply, &QPushButton::clicked, this, &TformSyncSetup::bApplyClick);
    connect(bCancel, &QPushButton::clicked, this, &TformSyncSetup::bCancelClick);
    connect(sbLearn, &QToolButton::clicked, this, &TformSyncSetup::sbLearnClick);
    // pressed rather than clicked, so the menu opens on mouse down.
    connect(bAdd, &QPushButton::pressed, this, &TformSyncSetup::bAddMouseDown);
    connect(bDelete, &QPushButton::clicked, this, &TformSyncSetup::bDeleteClick);
    connect(lv, &QTreeWidget::itemSelectionChanged, this, &TformSyncSetup::lvChange);
    connect(cbCH, &QComboBox::activated, this, &TformSyncSetup::cbCHChange);
    connect(cbCC, &QComboBox::activated, this, &TformSyncSetup::cbCHChange);
    // valueChanged also fires on programmatic changes, hence the filling test in
    // tbAccelerationChange.
    connect(tbAcceleration, &QSlider::valueChanged, this, &TformSyncSetup::tbAccelerationChange);
}

TformSyncSetup::~TformSyncSetup()
{
    timer->stop();
    // No MIDI callback comes after the dialog; the device index stays for the settings.
    midi->CloseKeepingIndex();
    // The global is cleared only while it still points at this dialog.
    if (formSyncSetup == this)
        formSyncSetup = nullptr;
}

void TformSyncSetup::BuildAddMenu()
{
    std::map<std::string, QMenu *> submenus;
    // A std::function rather than auto lets the lambda call itself: "Effects|Channel 1|Flanger"
    // resolves "Effects|Channel 1", which resolves "Effects", whose parent is the empty path,
    // PopupMenu1. Each submenu is created once, after its parent, and cached by full path.
    const std::function<QMenu *(const std::string &)> menuOf = [&](const std::string &path) -> QMenu *
    {
        if (path.empty())
            return PopupMenu1;
        if (const auto found = submenus.find(path); found != submenus.end())
            return found->second;
        const std::size_t bar = path.rfind('|');
        QMenu *parent = menuOf(bar == std::string::npos ? std::string() : path.substr(0, bar));
        QMenu *menu = parent->addMenu(QString::fromStdString(bar == std::string::npos ? path : path.substr(bar + 1)));
        submenus[path] = menu;
        return menu;
    };
    for (const MenuEntry &entry : AddMenuEntries())
    {
        QMenu *menu = menuOf(entry.path);
        if (entry.id < 0)
        {
            menu->addSeparator();
            continue;
        }
        QAction *leaf = menu->addAction(QString::fromStdString(entry.caption));
        leaf->setData(entry.id);
        const ControlId id = entry.id;
        // The id is captured by value; choosing the leaf appends a row for it, even when that id
        // already has one.
        connect(leaf, &QAction::triggered, this, [this, id] { AddControl(id); });
    }
}

// Settings

void TformSyncSetup::LoadSettings(const XmlElement &element)
{
    // Read whole before anything changes: a damaged element leaves everything as it was.
    const MidiSettings settings = MidiSettings::Read(element);
    // Assignments are added to what the dispatcher already holds; nothing is cleared first.
    if (EventDispatcher *dispatcher = EventDispatcher::GetInstance())
        for (const MIDIControlData &entry : settings.entries)
            dispatcher->SetMidiAssignment({entry.channel, entry.controller}, entry.id);
    // A negative index means no input, so the device is closed.
    if (settings.deviceIndex >= 0)
        midi->Open(settings.deviceIndex);
    else
        midi->Close();
    midi->SetOffset(settings.offset);
    midi->SetAcceleration(settings.force);
}

// Reads from the dispatchers, not the dialog's widgets, so edits not yet applied are not written.
void TformSyncSetup::SaveSettings(XmlElement element)
{
    MidiSettings settings;
    settings.deviceIndex = midi->GetDeviceIndex();
    settings.offset = midi->GetOffset();
    settings.force = midi->GetAcceleration();
    if (EventDispatcher *dispatcher = EventDispatcher::GetInstance())
        for (const auto &[pair, id] : dispatcher->GetMidiAssignments())
            settings.entries.push_back({id, pair.channel, pair.controller});
    settings.Write(element);
}

// Rows

QString TformSyncSetup::EventText(int channel, int controller)
{
    // The channel shows one-based and the controller as stored; -1 shows "--": (0, 7) gives "CH 1
    // CC 7" and (-1, -1) "CH -- CC --".
    return "CH " + (channel >= 0 ? QString::number(channel + 1) : QStringLiteral("--")) + " CC " +
           (controller >= 0 ? QString::number(controller) : QStringLiteral("--"));
}

MIDIControlData TformSyncSetup::RowData(const QTreeWidgetItem *row)
{
    // Every row gets all three roles through SetRowData, so each toInt here has a value to read.
    return {row->data(0, IdRole).toInt(), row->data(0, ChannelRole).toInt(), row->data(0, ControllerRole).toInt()};
}

void TformSyncSetup::SetRowData(QTreeWidgetItem *row, const MIDIControlData &data)
{
    row->setData(0, IdRole, data.id);
    row->setData(0, ChannelRole, data.channel);
    row->setData(0, ControllerRole, data.controller);
    row->setText(0, QString::fromStdString(ControlIdTable::NameOfId(data.id)));
    row->setText(1, EventText(data.channel, data.controller));
}

QTreeWidgetItem *TformSyncSetup::SelectedRow() const
{
    const QList<QTreeWidgetItem *> selected = lv->selectedItems();
    // Single selection, so at most one item comes back.
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

void TformSyncSetup::AddControl(ControlId id)
{
    // A new row is unassigned (-1, -1) and selected, so Learn or the two boxes set its event next.
    auto *row = new QTreeWidgetItem(lv);
    SetRowData(row, {id, -1, -1});
    lv->setCurrentItem(row);
    row->setSelected(true);
    lv->scrollToItem(row);
    bApply->setEnabled(true);
}

void TformSyncSetup::DeleteSelectedControl()
{
    QTreeWidgetItem *row = SelectedRow();
    if (row == nullptr)
        return;
    delete row;
    bApply->setEnabled(true);
}

void TformSyncSetup::ApplyMappings()
{
    EventDispatcher *dispatcher = EventDispatcher::GetInstance();
    if (dispatcher == nullptr)
        return;
    // The dispatcher's table is rebuilt from the rows in list order, unassigned rows included with
    // channel and controller -1.
    dispatcher->ClearMidiAssignments();
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
    {
        const MIDIControlData data = RowData(lv->topLevelItem(i));
        dispatcher->SetMidiAssignment({data.channel, data.controller}, data.id);
    }
}

void TformSyncSetup::AssignLearnedEvent(int channel, int controller)
{
    QTreeWidgetItem *row = SelectedRow();
    if (row == nullptr)
        return;
    MIDIControlData data = RowData(row);
    // A value out of range becomes -1, so the boxes go blank instead of showing some other entry.
    data.channel = channel >= 0 && channel <= 15 ? channel : -1;
    data.controller = controller >= 0 && controller <= 127 ? controller : -1;
    SetRowData(row, data);
    bApply->setEnabled(true);
    // setCurrentIndex emits no activated, so cbCHChange does not run again.
    cbCH->setCurrentIndex(data.channel);
    cbCC->setCurrentIndex(data.controller);
}

// Offset

int TformSyncSetup::ReadOffset() const
{
    const QString text = meOffset->displayText();
    const auto field = [&](int from, int length)
    {
        bool ok = false;
        const int value = text.mid(from, length).toInt(&ok);
        return ok ? value : 0;
    };
    // Fields are read by fixed column: hours at 0, minutes at 3, seconds at 6, milliseconds at 9;
    // "01:02:03:004" gives 3600000 + 120000 + 3000 + 4 = 3723004. A field that does not parse
    // counts as 0, and the sum is formed in long long before the clamp to MaxOffset.
    const long long total = field(0, 2) * 3600000LL + field(3, 2) * 60000LL + field(6, 2) * 1000LL + field(9, 3);
    const int ms = static_cast<int>(std::min<long long>(total, MIDIDispatcher::MaxOffset));
    return sbMinus->isChecked() ? -ms : ms;
}

void TformSyncSetup::ShowOffset(int ms)
{
    (ms < 0 ? sbMinus : sbPlus)->setChecked(true);
    // The magnitude is taken in long long, so negating the most negative int stays defined, then
    // clamped like ReadOffset's result.
    const long long magnitude = std::min<long long>(std::llabs(static_cast<long long>(ms)), MIDIDispatcher::MaxOffset);
    // Minutes and seconds wrap at 60 and hours do not: a typed "00:75:00:000" (4500000 ms, if
    // under MaxOffset) is shown again as "01:15:00:000".
    const QString text = QStringLiteral("%1:%2:%3:%4")
                             .arg(magnitude / 3600000, 2, 10, QLatin1Char('0'))
                             .arg(magnitude / 60000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude / 1000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    // The cursor is restored so the rewrite on each keystroke does not move it to the end.
    const int cursor = meOffset->cursorPosition();
    meOffset->setText(text);
    meOffset->setCursorPosition(cursor);
}

// Handlers

void TformSyncSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TformSyncSetup::FormShow()
{
    // While filling is set, the slider's valueChanged does not enable Apply.
    filling = true;
    std::vector<std::string> devices;
    midi->GetInputDevices(devices);
    cbIns->clear();
    for (const std::string &device : devices)
        cbIns->addItem(QString::fromStdString(device));
    // The placeholder shows while the index is -1: "No MIDI input found" for an empty list,
    // otherwise "None".
    cbIns->setPlaceholderText(devices.empty() ? "No MIDI input found" : "None");
    const int index = midi->GetDeviceIndex();
    // A stored index beyond the list shows no selection, yet savedDeviceIndex still keeps that
    // index.
    cbIns->setCurrentIndex(index < cbIns->count() ? index : -1);
    // The device Cancel returns to if the user switches inputs.
    savedDeviceIndex = index;

    ShowOffset(midi->GetOffset());
    ToolControls::ShowOnSlider(tbAcceleration, midi->GetAcceleration(), 100.0);

    lv->clear();
    if (EventDispatcher *dispatcher = EventDispatcher::GetInstance())
        for (const auto &[pair, id] : dispatcher->GetMidiAssignments())
            SetRowData(new QTreeWidgetItem(lv), {id, pair.channel, pair.controller});
    cbCH->setCurrentIndex(-1);
    cbCC->setCurrentIndex(-1);
    // One tick at once, so the labels are current before the first timer interval.
    timerTimer();
    timer->start();
    bApply->setEnabled(false);
    filling = false;
}

void TformSyncSetup::done(int result)
{
    // accept, reject and closing the window all end here, so the poll and learn mode stop however
    // the dialog closes.
    FormClose();
    QDialog::done(result);
}

void TformSyncSetup::FormClose()
{
    timer->stop();
    sbLearn->setChecked(false);
    midi->StopLearn();
}

void TformSyncSetup::keyPressEvent(QKeyEvent *event)
{
    // Escape is the Cancel button, which also takes a device choice back.
    if (event->key() == Qt::Key_Escape)
    {
        bCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TformSyncSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lv && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
    {
        DeleteSelectedControl();
        // Returning true consumes the key so the list does not handle it too.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TformSyncSetup::timerTimer()
{
    stT->setText(QString::fromStdString(midi->GetTimeCodeText()));
    lFps->setText(QString::fromStdString(midi->GetFrameRateText()));
}

// The combo index is passed as the device index; the device opens now, not on OK, and Cancel
// reverts it.
void TformSyncSetup::cbInsChange(int index)
{
    bApply->setEnabled(true);
    midi->Open(index);
}

void TformSyncSetup::meOffsetChange()
{
    bApply->setEnabled(true);
    // Parsing and rewriting on each keystroke clamps the value and normalises minutes and seconds.
    ShowOffset(ReadOffset());
}

void TformSyncSetup::sbPlusClick()
{
    bApply->setEnabled(true);
}

void TformSyncSetup::tbAccelerationChange()
{
    if (!filling)
        bApply->setEnabled(true);
}

void TformSyncSetup::bOKClick()
{
    midi->SetOffset(ReadOffset());
    ApplyMappings();
    // Slider value 1 to 100 becomes 0.01 to 1.0.
    midi->SetAcceleration(static_cast<float>(tbAcceleration->value()) * 0.01f);
    accept();
}

void TformSyncSetup::bApplyClick()
{
    midi->SetOffset(ReadOffset());
    // The field shows the offset as the dispatcher now holds it.
    ShowOffset(midi->GetOffset());
    // The device now open becomes the one Cancel returns to.
    savedDeviceIndex = midi->GetDeviceIndex();
    ApplyMappings();
    midi->SetAcceleration(static_cast<float>(tbAcceleration->value()) * 0.01f);
    bApply->setEnabled(false);
}

void TformSyncSetup::bCancelClick()
{
    // reject comes first, so done stops the poll and learn mode; then the device of the last show
    // or Apply is reopened, or closed when that index is negative.
    reject();
    if (midi->GetDeviceIndex() != savedDeviceIndex)
    {
        if (savedDeviceIndex >= 0)
            midi->Open(savedDeviceIndex);
        else
            midi->Close();
    }
}

void TformSyncSetup::sbLearnClick()
{
    // Learn follows the button; FormClose unchecks it and stops learning.
    if (sbLearn->isChecked())
        midi->StartLearn();
    else
        midi->StopLearn();
}

void TformSyncSetup::bAddMouseDown()
{
    // The button is released before exec, which blocks until a leaf is chosen or the menu is
    // dismissed.
    bAdd->setDown(false);
    PopupMenu1->exec(QCursor::pos());
}

void TformSyncSetup::bDeleteClick()
{
    DeleteSelectedControl();
}

void TformSyncSetup::lvChange()
{
    const QTreeWidgetItem *row = SelectedRow();
    if (row == nullptr)
        return;
    const MIDIControlData data = RowData(row);
    // An unassigned -1 leaves the box blank.
    cbCH->setCurrentIndex(data.channel);
    cbCC->setCurrentIndex(data.controller);
}

void TformSyncSetup::cbCHChange()
{
    QTreeWidgetItem *row = SelectedRow();
    if (row == nullptr)
        return;
    MIDIControlData data = RowData(row);
    // Both boxes come here; whichever changed, the row takes both current indices, -1 for a blank
    // box.
    data.channel = cbCH->currentIndex();
    data.controller = cbCC->currentIndex();
    SetRowData(row, data);
    bApply->setEnabled(true);
}
