# One program of the disk, from the folder that calls it:
#   tr5_add_program(NAME SOURCES src/a.cpp ... [LINKS lib ...]
#                   [TESTS tests/a_test.cpp ...] [DISCOVER gtest_discover_tests options]
#                   [FUZZ target ...])
# NAME_lib, the program's pages on the console (and the LINKS), is built in
# every build. The fuzz build adds the FUZZ targets on it (fuzz/fuzz_T.cpp),
# the browser build nothing. The others add the program NAME, a thin
# src/main.cpp on the library, and NAME_tests, the TESTS with the console's
# testing library, whose tests run in the temporary folder of the ctest run.
function(tr5_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS;TESTS;DISCOVER;FUZZ")
  add_library(${name}_lib STATIC ${arg_SOURCES})
  target_include_directories(${name}_lib PUBLIC src)
  target_link_libraries(${name}_lib PUBLIC console ${arg_LINKS})
  if(TR5_FUZZ)
    foreach(target ${arg_FUZZ})
      tr5_fuzz_target(${target} ${name}_lib)
    endforeach()
    return()
  endif()
  if(EMSCRIPTEN)
    return()
  endif()

  add_executable(${name} src/main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib)

  add_executable(${name}_tests ${arg_TESTS})
  target_link_libraries(${name}_tests PRIVATE ${name}_lib console_testing GTest::gtest_main)
  # Whole screens, kept beside the tests (TR5_UPDATE_GOLDEN=1 rewrites them).
  target_compile_definitions(${name}_tests PRIVATE TR5_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/golden")
  tr5_discover_tests(${name}_tests ${arg_DISCOVER})
endfunction()
