# One crossover knob step in the system editor of a wired 3-way system, into the simulated unit.
vantrel_benchmark(stereo_setup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StereoSetupBench.cpp LIBS vantrel_core)
