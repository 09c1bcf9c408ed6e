/*
 * Drives the insert-stillness dialog over sequences of blank points. A time typed as minutes,
 * seconds and milliseconds becomes a whole number of 25 ms steps, and the field is rewritten to
 * that step. sbPlus and sbMinus stop at 0 and MaxSteps. InsertCount gives the steps after Button1,
 * and 0 after Button2 or a close.
 */
#include "automation/RecordedSequence.h"
#include "automation/TformInsertStillness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

RecordedSequence Points(int n)
{
    RecordedSequence sequence;
    for (int i = 0; i < n; ++i)
        sequence.AddPoint({});
    return sequence;
}

TEST(TformInsertStillness, TypedTimesBecomeWholeStepsAndTheTextFollows)
{
    const RecordedSequence sequence = Points(401);
    TformInsertStillness dialog(nullptr, sequence);
    dialog.show();
    const struct
    {
        const char *typed;
        int steps;
        const char *shown;
    } cases[] = {
        {"00:01:013", 41, "00:01:025"}, // 1013 ms is 40.52 steps
        {"00:00:012", 0, "00:00:000"},
        {"00:00:013", 1, "00:00:025"},
        {"00:75:000", 3000, "01:15:000"}, // seconds carry into minutes
        {"60:00:000", 143999, "59:59:975"},
        {"99:99:999", 143999, "59:59:975"},
    };
    // Typed times round to the nearest step: 12 ms is 0.48 of a step and gives 0, while 13 ms is
    // 0.52 and gives 1. An hour or more stops at 143999 steps, shown as 59:59:975.
    for (const auto &c : cases)
    {
        dialog.meInsert->setText(c.typed);
        dialog.meInsertChange();
        EXPECT_EQ(dialog.Steps(), c.steps) << c.typed;
        EXPECT_EQ(dialog.meInsert->displayText(), c.shown) << c.typed;
    }

    dialog.ShowInsert(40);
    dialog.ShowLength();
    // 401 points span 400 ticks, so the length after inserting 40 is 440 ticks.
    EXPECT_EQ(dialog.lLength->text().toStdString(), RecordedSequence::FormatTicks(440, true));
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_EQ(dialog.InsertCount(), 40);
}

TEST(TformInsertStillness, TheButtonsStopAtTheEndsAndCancelGivesNothing)
{
    const RecordedSequence sequence = Points(1);
    TformInsertStillness dialog(nullptr, sequence);
    dialog.show();
    EXPECT_EQ(dialog.lLength->text(), "00:00.000");
    QTest::mouseClick(dialog.sbMinus, Qt::LeftButton);
    EXPECT_EQ(dialog.Steps(), 0);
    dialog.ShowInsert(TformInsertStillness::MaxSteps);
    QTest::mouseClick(dialog.sbPlus, Qt::LeftButton);
    EXPECT_EQ(dialog.Steps(), TformInsertStillness::MaxSteps);
    QTest::mouseClick(dialog.sbMinus, Qt::LeftButton);
    EXPECT_EQ(dialog.meInsert->displayText(), "59:59:950");
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    EXPECT_EQ(dialog.InsertCount(), 0);

    // Every showing starts at 0.
    dialog.show();
    EXPECT_EQ(dialog.Steps(), 0);
    // Closing the window gives an insert count of 0, as Button2 does.
    dialog.close();
    EXPECT_EQ(dialog.InsertCount(), 0);
}

} // namespace
