# The libftdi1 port on the fake chip in real time: the cost of a poll that reads one status frame
# and the longest hold of the device link's lock during a connected minute of frames at 12.8 ms
# and scene flushes every 25 ms.
vantrel_benchmark(ftdi_port
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FtdiPortBench.cpp ${CMAKE_SOURCE_DIR}/tests/support/FakeFtdiChip.cpp
  LIBS devlink)
