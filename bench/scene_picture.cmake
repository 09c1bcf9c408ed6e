vantrel_benchmark(scene_picture SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScenePictureBench.cpp LIBS vantrel_core)
