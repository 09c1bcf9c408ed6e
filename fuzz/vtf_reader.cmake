# The trajectory file reader and probe. The model sources are compiled into the target itself, so
# that a libFuzzer build instruments them for coverage.
vantrel_fuzz_target(vtf_reader LABEL automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VtfReaderFuzz.cpp
          ${CMAKE_SOURCE_DIR}/automation/ControlIdTable.cpp
          ${CMAKE_SOURCE_DIR}/automation/RecordedEvent.cpp
          ${CMAKE_SOURCE_DIR}/automation/RecordedEvents.cpp
          ${CMAKE_SOURCE_DIR}/automation/RecordedPoint.cpp
          ${CMAKE_SOURCE_DIR}/automation/RecordedSequence.cpp
          ${CMAKE_SOURCE_DIR}/automation/TrajectoryFile.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileReading.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileWriting.cpp
          ${CMAKE_SOURCE_DIR}/scene/RoomLimits.cpp
          ${CMAKE_SOURCE_DIR}/scene/point2D.cpp)
target_include_directories(vtf_reader PRIVATE ${CMAKE_SOURCE_DIR})
