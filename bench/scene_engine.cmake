# The scene engine: the device update's computation per tick in each field model with both
# sources and the listener moving, the bytes it sends per tick, and the lateness of the 25 ms
# periodic timer while the machine is loaded.
vantrel_benchmark(scene_engine_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneEngineBench.cpp
  LIBS vantrel_core)
