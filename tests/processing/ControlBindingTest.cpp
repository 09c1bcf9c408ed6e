/*
 * Builds the master, equalizer and both effects windows without a parent, then walks the
 * control-id table. Each row whose window is one of these four and whose control name is non-empty
 * must name a child object of that window, and that child must cast to the class the row gives.
 */
#include "automation/ControlIdTable.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "processing/TformMaster.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace
{

// Every id of the control-id table that names a control of these windows finds it by the
// window's global name and the control's name, as the event dispatcher binds them.
TEST(ProcessingWindows, EveryControlOfTheIdTableIsFoundByItsName)
{
    TformMaster master(nullptr);
    TformEqualizer equalizer(nullptr);
    TformEffects effects1(nullptr, 1);
    TformEffects effects2(nullptr, 2);
    const std::map<std::string_view, QWidget *> windows = {
        {"formMaster", &master}, {"formEqualizer", &equalizer}, {"formEffects1", &effects1}, {"formEffects2", &effects2}};
    int bound = 0;
    for (const ControlIdRow &row : ControlIdTable::Rows())
    {
        const auto window = windows.find(row.window);
        if (window == windows.end() || row.control.empty())
            continue;
        // Failures below carry the row's id.
        SCOPED_TRACE(row.id);
        QObject *control = window->second->findChild<QObject *>(QString::fromStdString(row.control));
        // A missing control ends the test here, before any cast is tried on null.
        ASSERT_NE(control, nullptr) << row.window << "." << row.control;
        switch (row.controlClass)
        {
        case ControlClass::TQORKnob:
            EXPECT_NE(qobject_cast<TQORKnob *>(control), nullptr);
            break;
        case ControlClass::TQORSwitch:
            EXPECT_NE(qobject_cast<TQORSwitch *>(control), nullptr);
            break;
        case ControlClass::TQORSlider:
            EXPECT_NE(qobject_cast<TQORSlider *>(control), nullptr);
            break;
        // A row of any other class is reported as a failure but still counted as bound.
        default:
            ADD_FAILURE() << "unexpected class";
        }
        ++bound;
    }
    // The terms total 78 rows. Adding a control of these windows to the table, or dropping one,
    // must change this sum.
    EXPECT_EQ(bound, 2 * 15 + 2 * 4 + 1 + 20 + 2 + 6 + 2 + 3 + 6);
}

} // namespace
