# The firmware-file reader: S-record lines from any bytes, and the whole transfer of those bytes
# to the simulated unit in virtual time.
vantrel_fuzz_target(firmware_file LABEL devlink
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FirmwareFileFuzz.cpp
  LIBS devlink_obj)
