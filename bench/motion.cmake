vantrel_benchmark(motion_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MotionBench.cpp LIBS vantrel_core)
