#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// The options dialog "Options": distance and temperature units and the air temperature (General),
// the colours of the spatial view and the listener's auto-rotation (Spatial Mode), the colours of
// the stereo view (Stereo Mode). OK and Apply take the settings; Cancel closes without taking what
// was changed since the last Apply.
class TformOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TformOptions(QWidget *owner);

    // Runs after every Apply and OK; the main window sets it before showing the dialog.
    std::function<void()> changeCallback;
    // Asks the operator for a colour, starting from the given one; nothing when cancelled. The
    // colour dialog unless replaced (tests answer without a dialog).
    std::function<std::optional<std::int32_t>(std::int32_t current)> chooseColour;

    void FormShow();
    void Button1Click(); // OK
    void Button3Click(); // Cancel
    void bApplyClick();
    void rgTClick();
    void rgDClick();
    void Edit1Change();
    void ApplySettings();

    // The working colours, red in the low byte.
    std::int32_t colorBackground = 0;
    std::int32_t colorRoom = 0;
    std::int32_t colorSource1 = 0;
    std::int32_t colorSource2 = 0;
    std::int32_t colorListener = 0;
    std::int32_t colorSPMSBackground = 0;
    std::int32_t colorSPMSRoom = 0;
    std::int32_t colorLine = 0;
    std::int32_t colorActiveLine = 0;

    QTabWidget *PageControl1;
    QGroupBox *rgT;
    QRadioButton *rgTCelsius;
    QRadioButton *rgTFahrenheit;
    QGroupBox *rgD;
    QRadioButton *rgDMeters;
    QRadioButton *rgDFeet;
    QSpinBox *udT;
    QWidget *pbVBAP;
    QWidget *pbSPMS;
    QCheckBox *cbFollowL;
    QPushButton *Button4; // spatial background
    QPushButton *Button5; // spatial room
    QPushButton *bS1;
    QPushButton *bS2;
    QPushButton *bL;
    QPushButton *Button2; // stereo background
    QPushButton *Button6; // stereo room
    QPushButton *bL1;     // line
    QPushButton *bL2;     // active line
    QPushButton *Button1;
    QPushButton *Button3;
    QPushButton *bApply;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PickColour(std::int32_t &colour, QWidget *preview);
    void PaintPreview(QWidget *preview, std::int32_t background, std::int32_t room,
                      const std::vector<std::pair<QPushButton *, std::int32_t>> &bands);

    QButtonGroup *groupT;
    QButtonGroup *groupD;
};

extern TformOptions *formOptions;
