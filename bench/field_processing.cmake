# One knob movement of the spatial processing windows, from the handler to the bytes handed to a
# simulated unit: p50, p99 and max per movement and the p99's share of the 25 ms tick. New cases
# are one BENCHMARK each with MeasureMovements.
vantrel_benchmark(field_processing_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FieldProcessingBench.cpp
  LIBS vantrel_core)
