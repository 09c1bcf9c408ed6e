/*
 * Tests TformOptions over fresh settings objects. The fixture installs them in the global settings
 * pointers for each test and clears the pointers again in its destructor. The colour picker is
 * replaced by a queue: each colour-button click takes the next queued value, and an empty queue
 * acts as a cancelled picker. A counter records each call of changeCallback, so the tests can see
 * how many applies actually changed settings. The tests cover temperature conversion between
 * units, what Apply copies and how it turns itself off, Cancel after an Apply, and colours that
 * change nothing.
 */
#include "shell/TformOptions.h"

#include "processing/TSPMSSettings.h"
#include "scene/TVBAPSettings.h"
#include "shell/TGlobalSettings.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace
{

// Clicks a radio button on its indicator: the button takes clicks only on its indicator and text.
void ClickRadio(QRadioButton *button)
{
    // An x of 6 puts the click on the indicator at the button's left edge, and half the height
    // puts it on the vertical middle.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The options dialog over fresh settings, with no view window open.
class Options : public testing::Test
{
protected:
    Options() : dialog(nullptr)
    {
        settingsGlobal = &global;
        settingsVBAP = &vbap;
        settingsSPMS = &spms;
        dialog.chooseColour = [this](std::int32_t) -> std::optional<std::int32_t>
        {
            if (colours.empty())
                return std::nullopt;
            const std::int32_t colour = colours.front();
            colours.pop_front();
            return colour;
        };
        dialog.changeCallback = [this] { ++changes; };
        // Shown (not run modally), so that its pages are laid out for the clicks.
        dialog.show();
    }
    ~Options() override
    {
        // The destructor body runs before the members are destroyed, so these pointers are cleared
        // while their objects still exist.
        settingsGlobal = nullptr;
        settingsVBAP = nullptr;
        settingsSPMS = nullptr;
    }

    TGlobalSettings global;
    TVBAPSettings vbap;
    TSPMSSettings spms;
    TformOptions dialog;
    std::deque<std::int32_t> colours;
    int changes = 0;
};

TEST_F(Options, TemperatureFieldFollowsTheUnits)
{
    const struct
    {
        float celsius;
        int fahrenheitShown;
    } cases[] = {{25.0f, 77}, {30.0f, 86}, {-10.0f, 14}, {50.0f, 122}};
    for (const auto &c : cases)
    {
        global.temperature = c.celsius;
        global.temperatureUnits = 1;
        dialog.FormShow();
        EXPECT_EQ(dialog.udT->value(), c.fahrenheitShown) << c.celsius;
        EXPECT_EQ(dialog.udT->minimum(), 14);
        EXPECT_EQ(dialog.udT->maximum(), 122);
        // FormShow leaves Apply disabled. Changing the units is the first edit, and it enables
        // Apply.
        EXPECT_FALSE(dialog.bApply->isEnabled());

        ClickRadio(dialog.rgTCelsius);
        EXPECT_EQ(dialog.udT->value(), static_cast<int>(c.celsius)) << c.celsius;
        EXPECT_EQ(dialog.udT->minimum(), -10);
        EXPECT_EQ(dialog.udT->maximum(), 50);
        EXPECT_TRUE(dialog.bApply->isEnabled());
        ClickRadio(dialog.rgTFahrenheit);
        EXPECT_EQ(dialog.udT->value(), c.fahrenheitShown) << c.celsius;
    }
}

TEST_F(Options, ApplyTakesTheUnitsTheTemperatureAndTheColours)
{
    dialog.FormShow();
    ClickRadio(dialog.rgDFeet);
    ClickRadio(dialog.rgTFahrenheit);
    dialog.udT->setValue(86);
    // The queue order follows the click order: bS1 takes 0x123456 into colorSource1, and bL2 takes
    // 0x00FF00 into colorLineActive.
    colours = {0x123456, 0x00FF00};
    QTest::mouseClick(dialog.bS1, Qt::LeftButton);
    QTest::mouseClick(dialog.bL2, Qt::LeftButton);
    dialog.cbFollowL->setChecked(true);
    QTest::mouseClick(dialog.bApply, Qt::LeftButton);

    EXPECT_EQ(global.distanceUnits, 1);
    EXPECT_EQ(global.temperatureUnits, 1);
    // The 86 °F entered is stored back in Celsius: (86 − 32) × 5/9 = 30.
    EXPECT_FLOAT_EQ(global.temperature, 30.0f);
    EXPECT_EQ(vbap.colorSource1, 0x123456);
    EXPECT_TRUE(vbap.followPath);
    EXPECT_EQ(spms.colorLineActive, 0x00FF00);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(dialog.bApply->isEnabled());
}

TEST_F(Options, CancelAfterAnUnchangedApplyKeepsTheAppliedSettings)
{
    global.temperature = 22.0f;
    dialog.FormShow();
    ClickRadio(dialog.rgDFeet);
    dialog.bApplyClick();
    ClickRadio(dialog.rgDMeters);
    colours = {0x000001};
    QTest::mouseClick(dialog.Button4, Qt::LeftButton);
    // The Cancel here runs after an Apply. The unit change and the colour from Button4 made after
    // that Apply are dropped, and changes stays at 1.
    dialog.Button3Click();
    EXPECT_EQ(global.distanceUnits, 1);
    EXPECT_FLOAT_EQ(global.temperature, 22.0f);
    EXPECT_EQ(vbap.colorBackground, 0x000000);
    EXPECT_EQ(changes, 1);
}

TEST_F(Options, ACancelledOrUnchangedColourLeavesApplyOff)
{
    dialog.FormShow();
    colours = {};
    QTest::mouseClick(dialog.Button5, Qt::LeftButton);
    EXPECT_FALSE(dialog.bApply->isEnabled());
    // Picking the colour a setting already has counts as no change, so Apply stays off.
    colours = {vbap.colorRoom};
    QTest::mouseClick(dialog.Button5, Qt::LeftButton);
    EXPECT_FALSE(dialog.bApply->isEnabled());
}

} // namespace
