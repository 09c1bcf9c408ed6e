# Adds every source of the calling folder to the application library.
# EXCLUDE lists file names (relative to the folder) that belong to other targets.
function(vantrel_folder_sources)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  if(_src)
    target_sources(vantrel_core PRIVATE ${_src})
  endif()
endfunction()

# One GoogleTest program per folder: tests/<label>/*.cpp becomes <label>_tests, every test
# labelled <label>. GUI suites get a QApplication on the offscreen platform.
function(vantrel_test_suite label)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${label}_tests ${_src})
  set_target_properties(${label}_tests PROPERTIES AUTOMOC ON AUTORCC ON)
  if(ARG_GUI)
    target_link_libraries(${label}_tests PRIVATE vantrel_test_main_gui)
  else()
    target_link_libraries(${label}_tests PRIVATE vantrel_test_main)
  endif()
  target_link_libraries(${label}_tests PRIVATE vantrel_test_support ${ARG_LIBS}
                        GTest::gtest GTest::gmock)
  target_compile_definitions(${label}_tests PRIVATE
    VANTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${label}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300
               ENVIRONMENT "${VANTREL_TEST_ENVIRONMENT}")
endfunction()

# A fuzz target: a function LLVMFuzzerTestOneInput in SOURCES. With libFuzzer it becomes a
# fuzzer; otherwise a standalone driver runs the seed corpus fuzz/corpus/<name> and
# deterministic mutations of it, as a test labelled LABEL.
function(vantrel_fuzz_target name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(VANTREL_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/StandaloneFuzzMain.cpp)
    add_test(NAME fuzz.${name}
             COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "${ARG_LABEL};fuzz" TIMEOUT 300
                         ENVIRONMENT "${VANTREL_TEST_ENVIRONMENT}")
  endif()
endfunction()

# A Google Benchmark program under bench/.
function(vantrel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()
