#pragma once

#include "motion/TJoystick.h"

#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QPushButton;
class QSlider;
class QTabBar;

// The dialog "Joystick Options": per joystick slot (one tab each) the device, the bound object,
// the acceleration (force factor), the scene's friction and eight bindings of a button to an
// action. It edits three working copies and writes them into j1 to j3 on OK and Apply. It makes
// the table of button actions and frees it again.
//
// Devices of one product name are told apart by their id, shown after the name.
class TformJoystickOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TformJoystickOptions(QWidget *owner);
    ~TformJoystickOptions() override;

    // Lists the present devices in cbJ and matches j1 to j3 to them (under the scene lock).
    void EnumerateDevices();
    // Fills the page from a working copy, running no change handler.
    void ShowJoystick(const TJoystick &copy);
    // Stores the page into a working copy: its device (which leaves the other copies), object,
    // acceleration and bindings; and the scene's friction.
    void ApplyJoystick(TJoystick &copy);

    TJoystick &Copy(int tab) { return *copies[static_cast<std::size_t>(tab)]; }

    QTabBar *tc;
    QComboBox *cbJ;
    QComboBox *cbO;
    QSlider *tbAcceleration;
    QSlider *tbFriction;
    std::array<QComboBox *, 8> cbB{};
    std::array<QComboBox *, 8> cbBA{};
    QPushButton *Button2; // OK
    QPushButton *Button3; // Cancel
    QPushButton *bApply;

    // Handlers.
    void FormShow();
    void tcChange(int index);
    void cbJChange();
    void applyChange();
    void cbBChange(int binding);
    void Button2Click();
    void Button3Click();
    void bApplyClick();

    // The item data of "(None)" in the device list: an id no device has.
    static constexpr int NoDevice = 997;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class DeviceItemDelegate;

    // Copies the three working copies into j1 to j3 under the scene lock.
    void CopyBack();

    std::array<std::unique_ptr<TJoystick>, 3> copies;
    int shownTab = 0;
    // Per binding: the button a page showed as "(None)" because the device has no such button;
    // kept when the page is applied unless the operator chose another. -1 when there is none.
    std::array<int, 8> hiddenButtons{};
};

extern TformJoystickOptions *formJoystickOptions;
