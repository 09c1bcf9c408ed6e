# MIDI messages into the MIDI input's handler, with the event dispatcher and a scene behind it.
vantrel_fuzz_target(midi_input LABEL automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MidiInputFuzz.cpp
  LIBS vantrel_core)
