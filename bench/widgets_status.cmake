# What a status frame costs the kit: two meter steps and the indicator lamps.
vantrel_benchmark(widgets_status SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsStatusBench.cpp LIBS vantrel_core)
