# The status-frame reader with its realignment, over arbitrary received bytes.
vantrel_fuzz_target(status_frame LABEL shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatusFrameFuzz.cpp ${CMAKE_SOURCE_DIR}/shell/StatusFrame.cpp)
target_include_directories(status_frame PRIVATE ${CMAKE_SOURCE_DIR})
