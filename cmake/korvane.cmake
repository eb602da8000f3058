# Shared helpers for the per-folder build files.

# korvane_library(<name> [DIR <folder>] [DEPS <targets>...])
# One static library from every .cpp under the folder (the current one by default).
function(korvane_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# korvane_test(<name> DIR <folder under tests/> DEPS <targets>... [LABELS <label>]
#              [SERIAL <test patterns>...])
# One GoogleTest runner per source folder; every test becomes its own CTest case,
# so `ctest -j` runs them in parallel. LABELS "thread" marks runners whose code
# has threads, for the ThreadSanitizer pass. SERIAL names the runner's tests
# (GoogleTest filter patterns, such as "Pacing.*") that run alone, for those
# that measure time or processor use.
function(korvane_test name)
  cmake_parse_arguments(A "" "DIR" "DEPS;LABELS;SERIAL" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock testsupport)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # One label at most: a list would be split apart on its way to CTest.
  set(properties)
  if(A_LABELS)
    list(APPEND properties LABELS ${A_LABELS})
  endif()
  set(parallel)
  if(A_SERIAL)
    list(JOIN A_SERIAL ":" serial)
    set(parallel TEST_FILTER "-${serial}")
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${serial}"
      PROPERTIES ${properties} RUN_SERIAL TRUE)
  endif()
  if(properties)
    set(properties PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    ${parallel}
    ${properties})
endfunction()
