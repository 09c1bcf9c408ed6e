# What the kit's plots and the trajectory timeline cost per update: a timeline repaint (every
# 100 ms while recording), a set of response curves, one equaliser curve.
vantrel_benchmark(widgets_plots SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsPlotsBench.cpp LIBS vantrel_core)
