# The playlist file reader and writer, and the readers of "formPlaylist" and "midiSettings". The
# model sources are compiled into the target itself, so that a libFuzzer build instruments them.
vantrel_fuzz_target(playlist_file LABEL automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaylistFileFuzz.cpp
          ${CMAKE_SOURCE_DIR}/automation/PlaylistFile.cpp
          ${CMAKE_SOURCE_DIR}/automation/MidiSettings.cpp
          ${CMAKE_SOURCE_DIR}/processing/UnitWords.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlElement.cpp
          ${CMAKE_SOURCE_DIR}/shell/XmlDocument.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileReading.cpp
          ${CMAKE_SOURCE_DIR}/platform/FileWriting.cpp
  LIBS pugixml::pugixml)
target_include_directories(playlist_file PRIVATE ${CMAKE_SOURCE_DIR})
