# The loudspeaker setup reader and writer. The model sources are compiled into the target itself,
# so that a libFuzzer build instruments them for coverage.
vantrel_fuzz_target(vls_reader LABEL scene
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VlsReaderFuzz.cpp
          ${CMAKE_SOURCE_DIR}/scene/LoudspeakerSetup.cpp
          ${CMAKE_SOURCE_DIR}/scene/point2D.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlElement.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlDocument.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileReading.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileWriting.cpp
  LIBS pugixml::pugixml)
target_include_directories(vls_reader PRIVATE ${CMAKE_SOURCE_DIR})
