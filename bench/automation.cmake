# Trajectories: file save and load, and the per-refresh and per-tick event walks, on one hour.
vantrel_benchmark(trajectory_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrajectoryBench.cpp
  LIBS vantrel_core)
