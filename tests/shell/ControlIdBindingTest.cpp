// Every id of the control-id table that names a control finds it in the running program, through
// the event dispatcher's own lookup (window global and object name), and it is of the class the
// id's range needs: a control renamed or missing would leave MIDI and playback silently dead.
#include "automation/ControlIdTable.h"
#include "automation/EventDispatcher.h"
#include "tests/shell/ProgramFixture.h"
#include "widgets/TQORDoubleKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QToolButton>
#include <set>
#include <string>

namespace
{

using ControlIdBinding = ProgramFixture;

// Rows that name a control are counted in named and the ones fully checked in bound. An ASSERT
// that fails inside the lambda leaves the lambda early, so the comparison after Run then shows
// bound below named.
TEST_F(ControlIdBinding, EveryNamedControlOfEveryWindowIsFoundInTheProgram)
{
    // Collects the windows whose controls were found. It is compared at the end with the exact
    // list of nine windows, so a window whose rows all dropped out of the table also fails.
    std::set<std::string> windows;
    int bound = 0;
    int named = 0;
    EXPECT_EQ(Run(
                  [&]
                  {
                      EventDispatcher *dispatcher = EventDispatcher::GetInstance();
                      ASSERT_NE(dispatcher, nullptr);
                      for (const ControlIdRow &row : ControlIdTable::Rows())
                      {
                          // A row with an empty control name has no control to find. It is skipped
                          // and not counted in named.
                          if (row.control.empty())
                              continue;
                          ++named;
                          SCOPED_TRACE(row.id);
                          // The lookup goes through the dispatcher itself, so the test gets the
                          // same control that dispatching by id would reach.
                          QObject *control = dispatcher->ControlOfId(row.id);
                          // On a missing control this ASSERT ends the lambda, so later rows go
                          // unchecked. The shortfall is reported by the bound-against-named check.
                          ASSERT_NE(control, nullptr) << row.window << "." << row.control;
                          bool fits = false;
                          // Each table class must cast to its widget class, and TSpeedButton rows
                          // must be QToolButtons. ControlClass::None leaves fits false, so a row
                          // that names a control but no class fails.
                          switch (row.controlClass)
                          {
                          case ControlClass::TQORKnob:
                              fits = qobject_cast<TQORKnob *>(control) != nullptr;
                              break;
                          case ControlClass::TSpeedButton:
                              fits = qobject_cast<QToolButton *>(control) != nullptr;
                              break;
                          case ControlClass::TQORSwitch:
                              fits = qobject_cast<TQORSwitch *>(control) != nullptr;
                              break;
                          case ControlClass::TQORDoubleKnob:
                              fits = qobject_cast<TQORDoubleKnob *>(control) != nullptr;
                              break;
                          case ControlClass::TQORSlider:
                              fits = qobject_cast<TQORSlider *>(control) != nullptr;
                              break;
                          case ControlClass::None:
                              break;
                          }
                          EXPECT_TRUE(fits) << row.window << "." << row.control << " is a "
                                            << control->metaObject()->className();
                          // The reverse lookup must give back the same id, so two rows bound to
                          // one control fail here.
                          EXPECT_EQ(dispatcher->IdOfControl(control), row.id);
                          windows.insert(std::string(row.window));
                          ++bound;
                      }
                  }),
              0);
    // This is equal only when the loop reached its end without an ASSERT leaving the lambda.
    EXPECT_EQ(bound, named);
    EXPECT_EQ(windows, (std::set<std::string>{"formAutoMove", "formEffects1", "formEffects2", "formEqualizer",
                                              "formMaster", "formPlaylist", "formSpatialEffects1",
                                              "formSpatialEffects2", "formVirtualRoom"}));
}

} // namespace
