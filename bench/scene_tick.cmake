vantrel_benchmark(scene_tick SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneTickBench.cpp LIBS vantrel_core)
