/*
 * Runs a modal options dialog that edits working copies, never the sources directly. FormShow
 * copies the units, the temperature and nine colours into the controls and members, from the
 * global settings and either the open views' rooms or their stored settings. Each edit enables
 * Apply. ApplySettings writes the copies back to the same places FormShow read from, then calls
 * changeCallback. The two OptionsPreview boxes paint from the working colours, so a changed member
 * shows after an update().
 */
#include "shell/TformOptions.h"

#include "automation/TformRecord.h"
#include "processing/TSPMSRoom.h"
#include "processing/TSPMSSettings.h"
#include "processing/TformSPMS.h"
#include "processing/UnitWords.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVBAP.h"
#include "shell/ColourValue.h"
#include "shell/TGlobalSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

TformOptions *formOptions = nullptr;

// A colour preview box: its owner paints it.
class OptionsPreview : public QWidget
{
public:
    OptionsPreview(QWidget *parent, std::function<void()> paint) : QWidget(parent), paint(std::move(paint))
    {
        setMinimumSize(150, 150);
    }

protected:
    // The paint callback runs inside paintEvent, the only place where PaintPreview's QPainter on
    // the widget may draw.
    void paintEvent(QPaintEvent *) override { paint(); }

private:
    std::function<void()> paint;
};

namespace
{

// The group must already have a layout, which RadioGroup installs; otherwise layout() returns
// null.
QRadioButton *AddRadio(QGroupBox *group, QButtonGroup *buttons, const QString &text, int id)
{
    auto *radio = new QRadioButton(text, group);
    buttons->addButton(radio, id);
    group->layout()->addWidget(radio);
    return radio;
}

QGroupBox *RadioGroup(QWidget *parent, const QString &title, const char *name)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(name);
    // Giving the group as parent installs the layout on it; the group owns it, so the pointer is
    // not kept.
    new QVBoxLayout(group);
    return group;
}

QPushButton *ColourButton(QWidget *parent, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(96);
    return button;
}

} // namespace

TformOptions::TformOptions(QWidget *owner) : QDialog(owner)
{
    setObjectName("formOptions");
    setWindowTitle("Options");
    groupT = new QButtonGroup(this);
    groupD = new QButtonGroup(this);

    PageControl1 = new QTabWidget(this);
    auto *general = new QWidget(PageControl1);
    rgT = RadioGroup(general, "Temperature Units", "rgT");
    rgTCelsius = AddRadio(rgT, groupT, "Celsius", 0);
    rgTFahrenheit = AddRadio(rgT, groupT, "Fahrenheit", 1);
    rgD = RadioGroup(general, "Distance Units", "rgD");
    rgDMeters = AddRadio(rgD, groupD, "Meters", 0);
    rgDFeet = AddRadio(rgD, groupD, "Feet", 1);
    udT = new QSpinBox(general);
    udT->setObjectName("udT");
    // The Celsius range; FormShow resets range and value to the stored unit on each show.
    udT->setRange(-10, 50);
    udT->setValue(25);
    auto *generalLayout = new QGridLayout(general);
    generalLayout->addWidget(rgT, 0, 0);
    generalLayout->addWidget(rgD, 0, 1);
    auto *temperatureRow = new QHBoxLayout();
    temperatureRow->addWidget(new QLabel("Temperature:", general));
    temperatureRow->addWidget(udT);
    temperatureRow->addStretch();
    generalLayout->addLayout(temperatureRow, 1, 0, 1, 2);
    generalLayout->setRowStretch(2, 1);

    auto *spatial = new QWidget(PageControl1);
    auto *spatialColours = new QGroupBox("Colors", spatial);
    pbVBAP =
        new OptionsPreview(spatialColours,
                           [this]
                           {
                               // Each band is paired with its button so PaintPreview can line the
                               // band up with that button.
                               PaintPreview(pbVBAP, colorBackground, colorRoom,
                                            {{bS1, colorSource1}, {bS2, colorSource2}, {bL, colorListener}});
                           });
    pbVBAP->setObjectName("pbVBAP");
    Button4 = ColourButton(spatialColours, "Background", "Button4");
    Button5 = ColourButton(spatialColours, "Room", "Button5");
    bS1 = ColourButton(spatialColours, "Source 1", "bS1");
    bS2 = ColourButton(spatialColours, "Source 2", "bS2");
    bL = ColourButton(spatialColours, "Listener", "bL");
    auto *spatialGrid = new QGridLayout(spatialColours);
    // The preview spans the five button rows in column 0; each button takes one row of column 1.
    spatialGrid->addWidget(pbVBAP, 0, 0, 5, 1);
    int row = 0;
    for (QPushButton *button : {Button4, Button5, bS1, bS2, bL})
        spatialGrid->addWidget(button, row++, 1);
    cbFollowL = new QCheckBox("Auto rotate listener", spatial);
    cbFollowL->setObjectName("cbFollowL");
    auto *spatialLayout = new QVBoxLayout(spatial);
    spatialLayout->addWidget(spatialColours);
    spatialLayout->addWidget(cbFollowL);

    auto *stereo = new QWidget(PageControl1);
    auto *stereoColours = new QGroupBox("Colors", stereo);
    pbSPMS = new OptionsPreview(stereoColours,
                                [this] {
                                    PaintPreview(pbSPMS, colorSPMSBackground, colorSPMSRoom,
                                                 {{bL1, colorLine}, {bL2, colorActiveLine}});
                                });
    pbSPMS->setObjectName("pbSPMS");
    Button2 = ColourButton(stereoColours, "Background", "Button2");
    Button6 = ColourButton(stereoColours, "Room", "Button6");
    bL1 = ColourButton(stereoColours, "Line", "bL1");
    bL2 = ColourButton(stereoColours, "Active Line", "bL2");
    auto *stereoGrid = new QGridLayout(stereoColours);
    stereoGrid->addWidget(pbSPMS, 0, 0, 5, 1);
    row = 0;
    for (QPushButton *button : {Button2, Button6, bL1, bL2})
        stereoGrid->addWidget(button, row++, 1);
    // Stereo has only four buttons, so the empty fifth row takes the spare height.
    stereoGrid->setRowStretch(4, 1);
    auto *stereoLayout = new QVBoxLayout(stereo);
    stereoLayout->addWidget(stereoColours);
    stereoLayout->addStretch();

    PageControl1->addTab(general, "General");
    PageControl1->addTab(spatial, "Spatial Mode");
    PageControl1->addTab(stereo, "Stereo Mode");

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button3 = new QPushButton("Cancel", this);
    Button3->setObjectName("Button3");
    bApply = new QPushButton("Apply", this);
    bApply->setObjectName("bApply");
    // Apply starts disabled and is enabled by any edit.
    bApply->setEnabled(false);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(bApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    setFixedSize(400, 330);

    // The default chooser: QColorDialog returns an invalid colour on cancel, which becomes
    // nothing.
    chooseColour = [this](std::int32_t current) -> std::optional<std::int32_t>
    {
        const QColor chosen = QColorDialog::getColor(ColourValue::ToQColor(current), this, "Color");
        if (!chosen.isValid())
            return std::nullopt;
        return ColourValue::FromQColor(chosen);
    };

    // idToggled fires for the button turned off and for the one turned on; reacting only to "on"
    // converts the temperature once per click, not twice.
    connect(groupT, &QButtonGroup::idToggled, this,
            [this](int, bool on)
            {
                if (on)
                    rgTClick();
            });
    connect(groupD, &QButtonGroup::idToggled, this,
            [this](int, bool on)
            {
                if (on)
                    rgDClick();
            });
    connect(udT, &QSpinBox::valueChanged, this, &TformOptions::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TformOptions::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TformOptions::Button3Click);
    connect(bApply, &QPushButton::clicked, this, &TformOptions::bApplyClick);
    // Each lambda keeps the address of its member, so a click edits that member through PickColour
    // and repaints the tab's preview.
    const std::pair<QPushButton *, std::int32_t *> spatialButtons[] = {{Button4, &colorBackground},
                                                                       {Button5, &colorRoom},
                                                                       {bS1, &colorSource1},
                                                                       {bS2, &colorSource2},
                                                                       {bL, &colorListener}};
    for (const auto &[button, colour] : spatialButtons)
        connect(button, &QPushButton::clicked, this,
                [this, colour = colour] { PickColour(*colour, pbVBAP); });
    const std::pair<QPushButton *, std::int32_t *> stereoButtons[] = {{Button2, &colorSPMSBackground},
                                                                      {Button6, &colorSPMSRoom},
                                                                      {bL1, &colorLine},
                                                                      {bL2, &colorActiveLine}};
    for (const auto &[button, colour] : stereoButtons)
        connect(button, &QPushButton::clicked, this,
                [this, colour = colour] { PickColour(*colour, pbSPMS); });
    connect(cbFollowL, &QCheckBox::toggled, this, [this] { bApply->setEnabled(true); });
}

void TformOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising. Reloading
    // only on the program's own show keeps edits that were not yet applied.
    if (!event->spontaneous())
        FormShow();
}

void TformOptions::FormShow()
{
    {
        // Setting the controls must not call rgTClick, which would convert the loaded temperature
        // again, nor enable Apply. The blockers end with this scope, before the previews are
        // updated.
        const QSignalBlocker blockT(groupT);
        const QSignalBlocker blockD(groupD);
        const QSignalBlocker blockUd(udT);
        const QSignalBlocker blockFollow(cbFollowL);
        (settingsGlobal->distanceUnits == 1 ? rgDFeet : rgDMeters)->setChecked(true);
        (settingsGlobal->temperatureUnits == 1 ? rgTFahrenheit : rgTCelsius)->setChecked(true);
        const auto user = [](float celsius) { return settingsGlobal->TemperatureToUser(celsius); };
        // The range is the stored Celsius limits in the user's unit, truncated toward zero.
        udT->setRange(static_cast<int>(std::trunc(user(TGlobalSettings::MinTemperature))),
                      static_cast<int>(std::trunc(user(TGlobalSettings::MaxTemperature))));
        // When ToPosition gives no position, the spin box keeps its current value.
        udT->setValue(ToPosition(user(settingsGlobal->temperature), 1.0L, udT->minimum(), udT->maximum(),
                                 WordRounding::TowardZero)
                          .value_or(udT->value()));
        // The live room is read only while the spatial view and its room exist; ApplySettings
        // makes the same choice, so values return to where they came from.
        if (formVBAP != nullptr && virtualRoom != nullptr)
        {
            virtualRoom->GetColours(colorBackground, colorRoom, colorSource1, colorSource2, colorListener);
            cbFollowL->setChecked(virtualRoom->GetListener()->GetFollowPath());
        }
        else
        {
            settingsVBAP->GetColours(colorBackground, colorRoom, colorSource1, colorSource2, colorListener);
            cbFollowL->setChecked(settingsVBAP->followPath);
        }
        if (formSPMS != nullptr && SPMSRoom != nullptr)
            SPMSRoom->GetColors(colorSPMSBackground, colorSPMSRoom, colorLine, colorActiveLine);
        else
            settingsSPMS->GetColors(colorSPMSBackground, colorSPMSRoom, colorLine, colorActiveLine);
    }
    pbVBAP->update();
    pbSPMS->update();
    // The controls now match their sources, so there is nothing to apply.
    bApply->setEnabled(false);
}

void TformOptions::rgTClick()
{
    bApply->setEnabled(true);
    // The value is read before the range changes, because setRange may clamp it.
    const int p = udT->value();
    const QSignalBlocker block(udT);
    if (rgTFahrenheit->isChecked())
    {
        // The range changes before the value: otherwise a Fahrenheit value would be clamped to the
        // old Celsius maximum of 50.
        udT->setRange(static_cast<int>(std::trunc(TGlobalSettings::CelsiusToFahrenheit(-10.0f))),
                      static_cast<int>(std::trunc(TGlobalSettings::CelsiusToFahrenheit(50.0f))));
        udT->setValue(
            static_cast<int>(std::floor(TGlobalSettings::CelsiusToFahrenheit(static_cast<float>(p)) + 0.5f)));
    }
    else
    {
        udT->setRange(-10, 50);
        udT->setValue(
            static_cast<int>(std::floor(TGlobalSettings::FahrenheitToCelsius(static_cast<float>(p)) + 0.5f)));
    }
}

void TformOptions::rgDClick()
{
    bApply->setEnabled(true);
}

void TformOptions::Edit1Change()
{
    bApply->setEnabled(true);
}

void TformOptions::PickColour(std::int32_t &colour, QWidget *preview)
{
    const std::optional<std::int32_t> chosen = chooseColour(colour);
    // A cancelled dialog or the same colour changes nothing and leaves Apply as it was.
    if (!chosen || *chosen == colour)
        return;
    colour = *chosen;
    bApply->setEnabled(true);
    preview->update();
}

// Fills the background, then the room inset by 10 pixels, then one band per button at that
// button's height.
void TformOptions::PaintPreview(QWidget *preview, std::int32_t background, std::int32_t room,
                                const std::vector<std::pair<QPushButton *, std::int32_t>> &bands)
{
    QPainter painter(preview);
    const QRect box = preview->rect();
    painter.fillRect(box, ColourValue::ToQColor(background));
    painter.fillRect(box.adjusted(10, 10, -10, -10), ColourValue::ToQColor(room));
    for (const auto &[button, colour] : bands)
    {
        // mapTo gives the button's top in the group box's coordinates; subtracting the preview's y
        // gives it in the preview's. With the button at 40 and the preview at 20, the band starts
        // at 24 and is the button's height less 8, at least 2.
        const int top = button->mapTo(preview->parentWidget(), QPoint(0, 0)).y() - preview->y();
        painter.fillRect(QRect(20, top + 4, box.width() - 40, std::max(2, button->height() - 8)),
                         ColourValue::ToQColor(colour));
    }
}

void TformOptions::ApplySettings()
{
    // The units are stored before the temperature, which TemperatureFromUser converts from the
    // spin box's value.
    settingsGlobal->distanceUnits = rgDFeet->isChecked() ? 1 : 0;
    settingsGlobal->temperatureUnits = rgTFahrenheit->isChecked() ? 1 : 0;
    settingsGlobal->temperature = settingsGlobal->TemperatureFromUser(static_cast<float>(udT->value()));
    // The record window, when open, also takes the source and listener colours.
    if (formRecord != nullptr)
        formRecord->SetObjectColors(colorSource1, colorSource2, colorListener);
    if (formVBAP != nullptr && virtualRoom != nullptr)
    {
        virtualRoom->SetColours(colorBackground, colorRoom, colorSource1, colorSource2, colorListener);
        virtualRoom->GetListener()->SetFollowPath(cbFollowL->isChecked());
    }
    else
    {
        settingsVBAP->SetColours(colorBackground, colorRoom, colorSource1, colorSource2, colorListener);
        settingsVBAP->followPath = cbFollowL->isChecked();
    }
    if (formSPMS != nullptr && SPMSRoom != nullptr)
        SPMSRoom->SetColors(colorSPMSBackground, colorSPMSRoom, colorLine, colorActiveLine);
    else
        settingsSPMS->SetColors(colorSPMSBackground, colorSPMSRoom, colorLine, colorActiveLine);
    // Runs last, after every value is stored, and only when the callback is set.
    if (changeCallback)
        changeCallback();
}

void TformOptions::Button1Click()
{
    ApplySettings();
    accept();
}

void TformOptions::Button3Click()
{
    // Changes already taken by Apply stay; only later edits are dropped.
    reject();
}

void TformOptions::bApplyClick()
{
    ApplySettings();
    // Disabled until the next edit.
    bApply->setEnabled(false);
}
