# The readers of the spatial processing windows (master, equaliser, effects) over any bytes as a
# preset file or settings document, with the simulated unit connected; every decoded write must
# pass the unit address map's checks. New readers are one line in the target's Readers().
vantrel_fuzz_target(spatial_presets LABEL processing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpatialPresetsFuzz.cpp
  LIBS vantrel_core)
target_include_directories(spatial_presets PRIVATE ${CMAKE_SOURCE_DIR})
