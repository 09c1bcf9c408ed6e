# The road of automation events: a MIDI controller to the unit (with and without the 40 ms
# hand-over), one message on the MIDI thread, and the event traffic of a busy one-hour trajectory
# per scene tick and per hand-over onto the real windows.
vantrel_benchmark(automation_dispatch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AutomationDispatchBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/support/FakeMidiInput.cpp
  LIBS vantrel_core)
target_include_directories(automation_dispatch PRIVATE ${CMAKE_SOURCE_DIR})
