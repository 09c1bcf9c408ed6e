# The stored stereo setup: any bytes read as "SPMSRoom", as the input mixer's content and as a
# graphic-equaliser preset, written and read again. The readers need no window; their sources are
# compiled into the target for a libFuzzer build's coverage.
vantrel_fuzz_target(stereo_setup LABEL processing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StereoSetupFuzz.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlElement.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlDocument.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileReading.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileWriting.cpp
          ${CMAKE_SOURCE_DIR}/processing/SPMSRoomElement.cpp
          ${CMAKE_SOURCE_DIR}/processing/InputMixerElement.cpp
          ${CMAKE_SOURCE_DIR}/processing/FilterMath.cpp
          ${CMAKE_SOURCE_DIR}/processing/FirNetwork.cpp
          ${CMAKE_SOURCE_DIR}/processing/ParametricEQ.cpp
          ${CMAKE_SOURCE_DIR}/processing/UnitWords.cpp
  LIBS pugixml::pugixml)
target_include_directories(stereo_setup PRIVATE ${CMAKE_SOURCE_DIR})
