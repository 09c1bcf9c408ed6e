vantrel_benchmark(filter_design_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterDesignBench.cpp
  LIBS vantrel_core)
