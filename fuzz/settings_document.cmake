# The settings document and the readers of its model owners: any bytes as settings.xml, each
# element handed to its reader, the document copied and written again. The model sources are
# compiled into the target itself, so that a libFuzzer build instruments them for coverage; the
# joystick's reader comes with the application library.
vantrel_fuzz_target(settings_document LABEL shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsDocumentFuzz.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlElement.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlDocument.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileReading.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileWriting.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlFragment.cpp
          ${CMAKE_SOURCE_DIR}/shell/TGlobalSettings.cpp
          ${CMAKE_SOURCE_DIR}/shell/ViewWindowState.cpp
          ${CMAKE_SOURCE_DIR}/scene/TVBAPSettings.cpp
          ${CMAKE_SOURCE_DIR}/scene/LoudspeakerSetup.cpp
          ${CMAKE_SOURCE_DIR}/scene/point2D.cpp
          ${CMAKE_SOURCE_DIR}/processing/TSPMSSettings.cpp
  LIBS vantrel_core pugixml::pugixml)
target_include_directories(settings_document PRIVATE ${CMAKE_SOURCE_DIR})
