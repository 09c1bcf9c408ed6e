# The motion readers: any bytes as an XML document whose elements go to the auto-move slot and
# preset readers, the joystick reader and the spatial effects readers; the patterns read are
# stepped, drawn and dragged, the couplings mapped, and what was read written and read again.
vantrel_fuzz_target(motion_presets LABEL motion
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MotionPresetsFuzz.cpp
  LIBS vantrel_core)
