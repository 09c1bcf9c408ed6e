/*
 * Runs the Joystick Options dialog, which edits three joystick slots (Joysticks::j1 to j3) through
 * private copies. Showing the dialog lists the present devices, loads each live slot into its
 * copy, and fills the page of the current tab from that copy with signals blocked. The operator's
 * choices only enable Apply, except a device choice, which is written into the copy at once.
 * Switching tabs writes pending edits into the copy of the page being left. OK and Apply write the
 * shown page into its copy and then copy all three copies into the live slots under the scene
 * lock. The friction slider acts on the room, not on a joystick.
 */
#include "motion/TformJoystickOptions.h"

#include "motion/TJoystickButtonAction.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "shell/ToolControls.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <cmath>
#include <map>
#include <mutex>

TformJoystickOptions *formJoystickOptions = nullptr;

namespace
{

std::unique_lock<std::recursive_mutex> LockScene()
{
    // Without a room, the lock owns no mutex and guards nothing.
    if (virtualRoom == nullptr)
        return {};
    return std::unique_lock(virtualRoom->SceneLock());
}

// The product name of a device item (its text may carry the id too).
constexpr int DeviceNameRole = Qt::UserRole + 1;

std::array<TJoystick *, 3> Slots()
{
    // Slot i of the dialog, its tab and copies[i] all stand for this joystick. Any entry may be
    // null, and callers skip it.
    return {Joysticks::j1, Joysticks::j2, Joysticks::j3};
}

} // namespace

// The device list's items: the device of this tab's copy in the link colour, those of the other
// tabs greyed.
class TformJoystickOptions::DeviceItemDelegate : public QStyledItemDelegate
{
public:
    explicit DeviceItemDelegate(TformJoystickOptions *dialog) : QStyledItemDelegate(dialog), dialog(dialog) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The background and text are painted by hand so the colour can mark which tab holds each
        // device.
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette &palette = option.palette;
        painter->fillRect(option.rect,
                          selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        const int id = index.data(Qt::UserRole).toInt();
        QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        // Every tab is checked, and a later match overrides an earlier one.
        for (int tab = 0; tab < 3; ++tab)
            if (dialog->Copy(tab).GetId() == id)
                text = tab == dialog->tc->currentIndex() ? palette.color(QPalette::Link)
                                                         : palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(text);
        painter->drawText(option.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Each list item is a fixed 15 pixels tall, whatever the style suggests.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 15);
    }

private:
    TformJoystickOptions *dialog;
};

TformJoystickOptions::TformJoystickOptions(QWidget *owner)
    : QDialog(owner), tc(new QTabBar(this)), cbJ(new QComboBox(this)), cbO(new QComboBox(this)),
      tbAcceleration(new QSlider(Qt::Horizontal, this)), tbFriction(new QSlider(Qt::Horizontal, this)),
      Button2(new QPushButton("OK", this)), Button3(new QPushButton("Cancel", this)),
      bApply(new QPushButton("Apply", this))
{
    setObjectName("formJoystickOptions");
    setWindowTitle("Joystick Options");
    setFixedSize(312, 482);
    CreateButtonActions();
    for (auto &copy : copies)
        copy = std::make_unique<TJoystick>(-1);
    // -1 in hiddenButtons means the row's binding is shown in its list and taken from it on apply.
    hiddenButtons.fill(-1);

    tc->setObjectName("tc");
    for (const char *tab : {"Joystick 1", "Joystick 2", "Joystick 3"})
        tc->addTab(tab);
    tc->setGeometry(8, 8, 296, 26);
    tc->setExpanding(false);

    const auto label = [this](const QString &text, int y)
    {
        auto *caption = new QLabel(text, this);
        caption->setGeometry(12, y, 80, 22);
        return caption;
    };
    label("Device:", 44);
    cbJ->setObjectName("cbJ");
    cbJ->setGeometry(94, 44, 206, 22);
    cbJ->setItemDelegate(new DeviceItemDelegate(this));
    label("Object:", 74);
    cbO->setObjectName("cbO");
    cbO->setGeometry(94, 74, 206, 22);
    cbO->addItems({"Listener", "Source 1", "Source 2"});
    label("Acceleration:", 106);
    tbAcceleration->setObjectName("tbAcceleration");
    tbAcceleration->setGeometry(94, 106, 206, 24);
    tbAcceleration->setRange(0, TJoystick::MaxAcceleration);
    tbAcceleration->setValue(50);
    tbAcceleration->setTickInterval(5);
    tbAcceleration->setTickPosition(QSlider::TicksBelow);
    label("Friction:", 138);
    tbFriction->setObjectName("tbFriction");
    tbFriction->setGeometry(94, 138, 206, 24);
    tbFriction->setRange(0, TVBAPSettings::MaxFriction);
    tbFriction->setValue(25);
    tbFriction->setTickInterval(5);
    tbFriction->setTickPosition(QSlider::TicksBelow);
    label("Actions:", 172);
    // The action lists are "(None)" followed by one entry per button action, so list index =
    // action number + 1.
    QStringList actionItems{"(None)"};
    for (const auto &action : buttonsActions)
        actionItems << QString::fromStdString(action->Caption());
    for (std::size_t k = 0; k < 8; ++k)
    {
        // The eight binding rows are 28 pixels apart, for example y = 394 for the last one (k =
        // 7).
        const int y = 198 + static_cast<int>(k) * 28;
        cbB[k] = new QComboBox(this);
        cbB[k]->setObjectName(QString("cbB%1").arg(k + 1));
        cbB[k]->setGeometry(12, y, 96, 22);
        // The button lists hold only "(None)" until ShowJoystick fills them for the shown device.
        cbB[k]->addItem("(None)");
        cbBA[k] = new QComboBox(this);
        cbBA[k]->setObjectName(QString("cbBA%1").arg(k + 1));
        cbBA[k]->setGeometry(114, y, 190, 22);
        cbBA[k]->addItems(actionItems);
        connect(cbB[k], &QComboBox::activated, this, [this, k] { cbBChange(static_cast<int>(k)); });
        connect(cbBA[k], &QComboBox::activated, this, &TformJoystickOptions::applyChange);
    }

    Button2->setObjectName("Button2");
    Button3->setObjectName("Button3");
    bApply->setObjectName("bApply");
    Button2->setGeometry(62, 446, 76, 26);
    Button3->setGeometry(144, 446, 76, 26);
    bApply->setGeometry(226, 446, 76, 26);
    Button2->setDefault(true);
    bApply->setEnabled(false);

    // Only the operator's choices are edits: filling a page changes nothing.
    connect(tc, &QTabBar::currentChanged, this, &TformJoystickOptions::tcChange);
    connect(cbJ, &QComboBox::activated, this, &TformJoystickOptions::cbJChange);
    connect(cbO, &QComboBox::activated, this, &TformJoystickOptions::applyChange);
    connect(tbAcceleration, &QSlider::valueChanged, this, &TformJoystickOptions::applyChange);
    connect(tbFriction, &QSlider::valueChanged, this, &TformJoystickOptions::applyChange);
    connect(Button2, &QPushButton::clicked, this, &TformJoystickOptions::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TformJoystickOptions::Button3Click);
    connect(bApply, &QPushButton::clicked, this, &TformJoystickOptions::bApplyClick);
}

TformJoystickOptions::~TformJoystickOptions()
{
    FreeButtonActions();
}

void TformJoystickOptions::EnumerateDevices()
{
    // The lock is held for the whole refresh, so the scene sees no slot while the slots are
    // deactivated and rematched.
    const auto guard = LockScene();
    for (TJoystick *joystick : Slots())
        if (joystick != nullptr)
            joystick->Deactivate();
    const std::vector<Joysticks::Device> devices = Joysticks::PresentDevices();
    std::map<std::string, int> named;
    // Counts each product name, so that only names seen more than once get their id added.
    for (const Joysticks::Device &device : devices)
        ++named[device.name];
    {
        const QSignalBlocker blocker(cbJ);
        cbJ->clear();
        cbJ->addItem("(None)", NoDevice);
        for (const Joysticks::Device &device : devices)
        {
            QString text = QString::fromStdString(device.name);
            // For example, two devices named "Pad" with ids 3 and 5 are listed as "Pad (3)" and
            // "Pad (5)". The plain name stays in DeviceNameRole for matching.
            if (named[device.name] > 1)
                text += QString(" (%1)").arg(device.id);
            cbJ->addItem(text, device.id);
            cbJ->setItemData(cbJ->count() - 1, QString::fromStdString(device.name), DeviceNameRole);
        }
    }
    Joysticks::MatchDevices(Slots(), devices);
}

void TformJoystickOptions::ShowJoystick(const TJoystick &copy)
{
    const QSignalBlocker blockDevice(cbJ);
    const QSignalBlocker blockObject(cbO);
    const QSignalBlocker blockAcceleration(tbAcceleration);
    const QSignalBlocker blockFriction(tbFriction);

    // Looks up the device by id first. If the id is negative or not listed, the first item with
    // the same product name is used, and "(None)" otherwise.
    int device = cbJ->findData(copy.GetId());
    if (copy.GetId() < 0 || device < 0)
    {
        device = 0;
        for (int item = 1; item < cbJ->count(); ++item)
            if (cbJ->itemData(item, DeviceNameRole).toString().toStdString() == copy.GetName())
            {
                device = item;
                break;
            }
    }
    cbJ->setCurrentIndex(device);

    const TVirtualObject *object = copy.GetObject();
    // No object shows an empty choice. An object that is neither the listener nor Source 1 shows
    // as Source 2.
    if (object == nullptr)
        cbO->setCurrentIndex(-1);
    else if (virtualRoom != nullptr && object == virtualRoom->GetListener())
        cbO->setCurrentIndex(0);
    else if (virtualRoom != nullptr && object == virtualRoom->GetSource(1))
        cbO->setCurrentIndex(1);
    else
        cbO->setCurrentIndex(2);

    ToolControls::ShowOnSlider(tbAcceleration, copy.GetPosToForce(), TJoystick::AccelerationPerUnit);
    // Friction belongs to the room, so every tab shows the same value, and 25 is shown without a
    // room.
    ToolControls::ShowOnSlider(tbFriction, virtualRoom != nullptr ? virtualRoom->GetFriction() : 25.0f, 1.0);

    QStringList buttonItems{"(None)"};
    for (int i = 1; i <= copy.GetButtonCount(); ++i)
        buttonItems << QString("Button %1").arg(i);
    for (std::size_t k = 0; k < 8; ++k)
    {
        cbB[k]->clear();
        cbB[k]->addItems(buttonItems);
        // The lists start with "(None)" for -1; any other stored number is no entry.
        const long long button = copy.buttons[k] + 1LL;
        const bool listed = button >= 0 && button < cbB[k]->count();
        cbB[k]->setCurrentIndex(listed ? static_cast<int>(button) : 0);
        // For example, button 9 on a 4-button device gives 10, which is outside the 5 entries.
        // "(None)" is shown, and 9 is kept here so the binding survives the next apply.
        hiddenButtons[k] = listed ? -1 : copy.buttons[k];
        const long long action = copy.actions[k] + 1LL;
        // Actions have no hidden store: an unknown action shows "(None)" and is written back as -1
        // on apply.
        cbBA[k]->setCurrentIndex(action >= 0 && action < cbBA[k]->count() ? static_cast<int>(action) : 0);
    }
    bApply->setEnabled(false);
    // Repaints the device list so the delegate's colours follow the newly shown tab.
    cbJ->update();
}

void TformJoystickOptions::ApplyJoystick(TJoystick &copy)
{
    // An empty selection opens NoDevice.
    copy.Open(cbJ->currentIndex() >= 0 ? cbJ->currentData().toInt() : NoDevice);
    // A device belongs to one slot at a time.
    for (auto &other : copies)
        if (other.get() != &copy && other->GetId() == copy.GetId())
            other->Open(-1);
    const QString objectText = cbO->currentIndex() >= 0 ? cbO->currentText() : QString();
    // The object is found by the list's text, and an empty name when nothing is chosen.
    copy.SetObject(virtualRoom != nullptr ? virtualRoom->FindObject(objectText.toStdString()) : nullptr);
    // For example, the slider's default of 50 gives 50 × 0.005 × 0.01 = 0.0025.
    copy.SetPosToForce(static_cast<float>(tbAcceleration->value()) * 0.005f * 0.01f);
    if (virtualRoom != nullptr)
        virtualRoom->SetFriction(static_cast<float>(tbFriction->value()));
    for (std::size_t k = 0; k < 8; ++k)
    {
        // A binding to a button the device lacks stays unless the operator chose another.
        if (hiddenButtons[k] < 0)
            copy.buttons[k] = cbB[k]->currentIndex() - 1;
        copy.actions[k] = cbBA[k]->currentIndex() - 1;
    }
}

void TformJoystickOptions::CopyBack()
{
    // The copies reach the live slots in one step under the lock, and null slots are skipped.
    const auto guard = LockScene();
    const auto joysticks = Slots();
    for (std::size_t i = 0; i < 3; ++i)
        if (joysticks[i] != nullptr)
            joysticks[i]->Assign(*copies[i]);
}

void TformJoystickOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TformJoystickOptions::FormShow()
{
    EnumerateDevices();
    {
        const auto guard = LockScene();
        const auto joysticks = Slots();
        // Every show reloads the copies from the live slots, which drops edits that were never
        // applied.
        for (std::size_t i = 0; i < 3; ++i)
            if (joysticks[i] != nullptr)
                copies[i]->Assign(*joysticks[i]);
    }
    shownTab = tc->currentIndex();
    ShowJoystick(*copies[static_cast<std::size_t>(shownTab)]);
}

void TformJoystickOptions::tcChange(int index)
{
    if (index < 0 || index > 2)
        return;
    // Edits made on the tab being left are written into its copy; they reach the live slot only on
    // OK or Apply.
    if (bApply->isEnabled() && shownTab >= 0 && shownTab <= 2)
        ApplyJoystick(*copies[static_cast<std::size_t>(shownTab)]);
    shownTab = index;
    ShowJoystick(*copies[static_cast<std::size_t>(index)]);
    bApply->setEnabled(false);
}

void TformJoystickOptions::cbJChange()
{
    // A device choice is written into the copy at once, so the other copies release that device
    // and the delegate can recolour the list.
    ApplyJoystick(*copies[static_cast<std::size_t>(shownTab)]);
    bApply->setEnabled(true);
    cbJ->update();
}

void TformJoystickOptions::applyChange()
{
    bApply->setEnabled(true);
}

void TformJoystickOptions::cbBChange(int binding)
{
    // A choice the operator makes replaces any binding that was kept for a button the device
    // lacks.
    hiddenButtons[static_cast<std::size_t>(binding)] = -1;
    applyChange();
}

void TformJoystickOptions::Button2Click()
{
    // Writes the shown page, then pushes all three copies, including edits kept from other tabs.
    ApplyJoystick(*copies[static_cast<std::size_t>(shownTab)]);
    CopyBack();
    accept();
    bApply->setEnabled(false);
}

void TformJoystickOptions::Button3Click()
{
    // Nothing is pushed, and the next show reloads the copies from the live slots.
    reject();
}

void TformJoystickOptions::bApplyClick()
{
    ApplyJoystick(*copies[static_cast<std::size_t>(shownTab)]);
    CopyBack();
    bApply->setEnabled(false);
}
