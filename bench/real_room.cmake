vantrel_benchmark(real_room SOURCES ${CMAKE_CURRENT_LIST_DIR}/RealRoomBench.cpp LIBS vantrel_core)
